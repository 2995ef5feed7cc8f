// Data types by name: base 64 of type descriptors, the list of named descriptors that the
// host's listing program gives, and the two maps between names and descriptors.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dk::gridedit {

using Bytes = std::string;  // a type descriptor or any other byte block; may hold zero bytes

// The prefix of a descriptor shown in base 64, and the list entry that opens the custom choice.
inline constexpr char16_t kCustomPrefix[] = u"Custom: ";
inline constexpr char16_t kCustomEntry[] = u"Custom...";

// Standard base 64 with "=" padding.
std::u16string EncodeBase64(const Bytes& bytes);
// Decodes base 64, skipping every character outside the alphabet (padding included).
Bytes DecodeBase64Lenient(const std::u16string& text);
// True when text is base 64 of at least one byte: only alphabet characters, then at most
// two "=" that complete a group of four.
bool IsStrictBase64(const std::u16string& text);

// One named descriptor of the listing program's output.
struct NamedType {
  std::u16string name;
  Bytes descriptor;
};

// Splits the listing program's output: names, the descriptors back to back in block, and the
// length of each descriptor as decimal text (0 when not a number). Entries that do not fit
// are dropped, the rest kept in order: a length that runs past the block or is negative ends
// the split; a name without a descriptor, a descriptor without a name, an empty name and an
// empty descriptor are left out. ok is false when anything was dropped.
std::vector<NamedType> SplitTypeList(const std::vector<std::u16string>& names, const Bytes& block,
                                     const std::vector<std::u16string>& lengths, bool* ok);

// The two maps between data-type names and descriptors.
class DataTypeMaps {
 public:
  // Fills both maps; a later equal key replaces the earlier entry.
  void load(const std::vector<NamedType>& types);
  // The descriptor of a name; empty when the name is unknown.
  Bytes descriptorOf(const std::u16string& name) const;
  bool hasName(const std::u16string& name) const { return m_tdFromName.count(name) != 0; }
  // The name of a descriptor: its exact entry, else the first named descriptor for which
  // compare gives 0, else "Custom: " and the descriptor in base 64.
  std::u16string nameOf(const Bytes& descriptor,
                        const std::function<int32_t(const Bytes&, const Bytes&)>& compare) const;
  // The descriptor that a value text names: the bytes of a "Custom: " text, the descriptor of
  // a name; false when the text is neither a name nor "Custom: " and base 64 of some bytes.
  bool descriptorFromText(const std::u16string& text, Bytes& descriptor) const;

 private:
  std::map<Bytes, std::u16string> m_nameFromTd;
  std::map<std::u16string, Bytes> m_tdFromName;
};

}  // namespace dk::gridedit
