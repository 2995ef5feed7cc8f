// Copies a type library, giving every function of its modules the C calling convention: widl
// writes each module function as stdcall whatever its declaration says. Run at build time on
// the library that widl wrote; refuses a file whose layout is not the one it knows.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// The type-library file (MSFT) from its header to each module function's flags word.
constexpr uint32_t kMagic = 0x5446534d;  // "MSFT"
constexpr size_t kFlagsAt = 0x14;
constexpr size_t kTypeCountAt = 0x20;
constexpr size_t kHeaderSize = 0x54;
constexpr uint32_t kHelpLibraryFlag = 0x100;  // one more header word follows
constexpr size_t kTypeInfoSize = 0x64;
constexpr size_t kTypeKindAt = 0x00, kMembersAt = 0x04, kElementCountAt = 0x18;
constexpr uint32_t kModule = 2;  // TKIND_MODULE
// A function record: its size in the low half of its first word; the flags word at 16 holds
// the function kind in bits 0-2 and the calling convention in bits 8-11.
constexpr size_t kFunctionFlagsAt = 16;
constexpr uint32_t kStaticFunction = 3;  // FUNC_STATIC
constexpr uint32_t kCallConvShift = 8, kCallConvMask = 0xfu << kCallConvShift;
constexpr uint32_t kStdcall = 4, kCdecl = 1;

class Library {
 public:
  explicit Library(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

  const std::vector<unsigned char>& Bytes() const { return bytes_; }

  // Sets the calling convention of each module function; false when the layout is unknown.
  bool MakeModuleFunctionsCdecl() {
    if (!Has(0, kHeaderSize) || Word(0) != kMagic) return false;
    size_t types = Word(kTypeCountAt);
    if (types > bytes_.size() / kTypeInfoSize) return false;
    size_t segments = kHeaderSize + (Word(kFlagsAt) & kHelpLibraryFlag ? 4 : 0) + 4 * types;
    if (!Has(segments, 8)) return false;
    size_t typeTable = Word(segments), typeTableSize = Word(segments + 4);
    if (typeTableSize != types * kTypeInfoSize || !Has(typeTable, typeTableSize)) return false;
    for (size_t type = 0; type < types; ++type) {
      size_t info = typeTable + type * kTypeInfoSize;
      if ((Word(info + kTypeKindAt) & 0xf) != kModule) continue;
      size_t functions = Word(info + kElementCountAt) & 0xffff, members = Word(info + kMembersAt);
      if (functions > 0 && !Has(members, 4)) return false;
      size_t record = members + 4;
      for (size_t function = 0; function < functions; ++function) {
        if (!Has(record, kFunctionFlagsAt + 4)) return false;
        size_t size = Word(record) & 0xffff;
        uint32_t flags = Word(record + kFunctionFlagsAt);
        uint32_t callConv = (flags & kCallConvMask) >> kCallConvShift;
        bool known = (flags & 7) == kStaticFunction && (callConv == kStdcall || callConv == kCdecl);
        if (size < kFunctionFlagsAt + 4 || !known) return false;
        SetWord(record + kFunctionFlagsAt, (flags & ~kCallConvMask) | kCdecl << kCallConvShift);
        record += size;
      }
    }
    return true;
  }

 private:
  bool Has(size_t at, size_t size) const { return at <= bytes_.size() && size <= bytes_.size() - at; }
  uint32_t Word(size_t at) const {
    return bytes_[at] | bytes_[at + 1] << 8 | bytes_[at + 2] << 16 | static_cast<uint32_t>(bytes_[at + 3]) << 24;
  }
  void SetWord(size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<unsigned char>(value >> (8 * i));
  }

  std::vector<unsigned char> bytes_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cdecltypelib <type library> <output>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  Library library({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  if (!library.MakeModuleFunctionsCdecl()) {
    std::fprintf(stderr, "cdecltypelib: %s is no type library of the known layout\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  const std::vector<unsigned char>& bytes = library.Bytes();
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "cdecltypelib: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
