// TextFile: opening through the system's path form and reading line by line.
#include "osdep/textfile.h"

#include <cerrno>

#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "osdep/systempath.h"

namespace kv::hbq::osdep {
namespace {

// Indexed by mode, 0 to 5.
constexpr const char* kModes[] = {"r", "r+", "w", "w+", "a", "a+"};

}  // namespace

TextFile::TextFile(const char* path, std::int32_t mode) : stream_(nullptr) {
  // The mode is checked before the path, so a bad mode raises InvalidArgument whatever the path
  // is.
  if (mode < 0 || mode >= static_cast<std::int32_t>(std::size(kModes))) {
    KV_THROW(exception::InvalidArgument());
  }
  String systemPath;
  // A null path, or one that SystemPathOf cannot convert, is reported as ENOENT.
  if (!path || !SystemPathOf(WString(path), &systemPath)) KV_THROW(PosixError(ENOENT));
  stream_ = std::fopen(systemPath.c_str(), kModes[mode]);
  if (!stream_) KV_THROW(PosixError());
}

TextFile::~TextFile() { Close(); }

String TextFile::ReadLine() {
  String line;
  // Once the file has ended or a read has failed, every call returns "".
  if (!stream_ || std::feof(stream_) || std::ferror(stream_)) return line;
  for (;;) {
    int c = std::fgetc(stream_);
    if (c == EOF) {
      // A read error discards the partial line.
      if (std::ferror(stream_)) return String();
      // Ending in the middle of a read still appends "\n", so a line is never empty and "" always
      // means the end.
      return line.append(1, '\n');
    }
    line.append(1, static_cast<char>(c));
    if (c == '\n') return line;
  }
}

void TextFile::Close() {
  // Nulling the stream keeps the destructor from closing it a second time after Close.
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
}

}  // namespace kv::hbq::osdep
