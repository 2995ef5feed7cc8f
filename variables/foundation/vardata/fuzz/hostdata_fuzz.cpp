// Fuzz target of the host-variant reader: the first two bytes give the descriptor's length in
// words, the descriptor follows, the rest is the flattened data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "vardata/hostdata.h"
#include "vardata/vardata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 2) return 0;
  size_t words = static_cast<size_t>(input[0] | input[1] << 8);
  input += 2;
  size -= 2;
  if (words * 2 > size) words = size / 2;
  // Exact-size copies, so that a read past either end is caught.
  std::vector<uint16_t> descriptor(words);
  if (words) std::memcpy(descriptor.data(), input, words * 2);
  std::vector<uint8_t> data(input + words * 2, input + size);
  const uint16_t* d = descriptor.data();
  const uint8_t* p = data.data();
  kv::hbq::VarData out;
  kv::hbq::String name;
  try {
    kv::hbq::DKVariantToVarData(out, d, d + words, p, p + data.size(), name);
    out.ConvertTo(kv::hbq::VarData::kUnicodeText);
  } catch (const std::exception&) {
  }
  return 0;
}
