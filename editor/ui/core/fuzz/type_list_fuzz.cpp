// Splits arbitrary output of the data-type listing program (names, descriptor block and
// lengths, separated by 0xFF bytes) and checks that every kept descriptor lies in the block
// and that a descriptor shown as "Custom: " text reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "datatypes.h"

namespace {

std::vector<std::u16string> Lines(const std::string& text, char separator) {
  std::vector<std::u16string> lines(1);
  for (char c : text) {
    if (c == separator) {
      lines.emplace_back();
    } else {
      lines.back().push_back(static_cast<unsigned char>(c));
    }
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dk::gridedit;
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t a = input.find('\xFF');
  std::size_t b = a == std::string::npos ? a : input.find('\xFF', a + 1);
  if (b == std::string::npos) return 0;
  std::vector<std::u16string> names = Lines(input.substr(0, a), '\n');
  Bytes block = input.substr(a + 1, b - a - 1);
  std::vector<std::u16string> lengths = Lines(input.substr(b + 1), ',');
  bool whole = false;
  std::vector<NamedType> types = SplitTypeList(names, block, lengths, &whole);
  std::size_t total = 0;
  for (const auto& t : types) {
    if (t.name.empty() || t.descriptor.empty()) std::abort();
    total += t.descriptor.size();
  }
  if (total > block.size()) std::abort();
  DataTypeMaps maps;
  maps.load(types);
  std::u16string shown = maps.nameOf(block, {});
  Bytes back;
  if (!maps.descriptorFromText(shown, back)) {
    if (!block.empty()) std::abort();  // only empty bytes have no text that reads back
  } else if (back != block && maps.descriptorOf(shown) != back) {
    std::abort();
  }
  return 0;
}
