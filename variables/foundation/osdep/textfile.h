// TextFile: a small reader of text files, one line at a time.
#pragma once

#include <cstdint>
#include <cstdio>

#include "coretypes/stringbase.h"

namespace kv::hbq::osdep {

class TextFile {
 public:
  // Opens with the mode "r", "r+", "w", "w+", "a" or "a+" for mode 0 to 5; a failure raises
  // PosixError with errno (an unknown mode: InvalidArgument).
  TextFile(const char* path, std::int32_t mode);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // The bytes up to and including the next "\n". When the file ends during the call, the
  // bytes read followed by "\n"; when it had already ended, or after a read error, "".
  String ReadLine();
  void Close();

 private:
  std::FILE* stream_;
};

}  // namespace kv::hbq::osdep
