// Fuzz target of the URL parser: the validator and the parser must agree, and every parsed URL
// must print as text that parses back to the same elements.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "exceptions/exceptions.h"
#include "url/orbelurl.h"

namespace {

using kv::hbq::OrbelURL;
using kv::hbq::WString;

void Require(bool condition) {
  if (!condition) std::abort();
}

bool SameText(const WString& a, const WString& b) {
  return a.length() == b.length() &&
         std::memcmp(a.c_str(), b.c_str(), a.length() * sizeof(char16_t)) == 0;
}

bool SameElements(const OrbelURL& a, const OrbelURL& b) {
  if (a.GetKind() != b.GetKind() || a.ElementCount() != b.ElementCount()) return false;
  for (uint32_t i = 0; i < a.ElementCount(); ++i) {
    if (a[i].IsParent() != b[i].IsParent() || a[i].GetSeparator() != b[i].GetSeparator()) {
      return false;
    }
    if (!a[i].IsParent() && !SameText(a[i].GetName(), b[i].GetName())) return false;
  }
  return true;
}

// The first byte chooses the text: even, the other bytes as one character each; odd, the
// other bytes as UTF-16LE.
WString TextOf(const uint8_t* data, size_t size) {
  WString text;
  if (size == 0) return text;
  if ((data[0] & 1) == 0) {
    for (size_t i = 1; i < size; ++i) text += char16_t(data[i]);
  } else {
    for (size_t i = 1; i + 1 < size; i += 2) text += char16_t(data[i] | (data[i + 1] << 8));
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WString text = TextOf(data, size);
  bool valid = kv::hbq::IsValidOrbelURL(text);
  int32_t kind = kv::hbq::GetURLKind(text);
  OrbelURL url;
  try {
    url = OrbelURL(text);
  } catch (const kv::hbq::exception::SyntaxError&) {
    return 0;  // refused by the grammar, or an empty quoted name
  }
  Require(valid);
  Require(url.GetKind() == kind);
  WString printed = url.GetString();
  Require(kv::hbq::IsValidOrbelURL(printed));
  OrbelURL again(printed);
  Require(SameElements(url, again));
  Require(SameText(printed, again.GetString()));
  Require(!(url < again) && !(again < url));

  OrbelURL extended(url);
  extended.AppendPath(url, u'\\');
  (void)extended.GetString();
  return 0;
}
