// StringOutputFile, StringOutputFork and the failure-log header.
#include "diagnostics/stringoutput.h"

#include <cstring>

#include "diagnostics/fileloc.h"
#include "format/printf.h"
#include "services/appname.h"
#include "time/abstime.h"
#include "time/timetext.h"

// The clone is owned by this object and deleted in the destructor, so the caller's FileLoc may go
// away once construction returns.
StringOutputFile::StringOutputFile(const FileLoc& location) : location_(location.Clone()) {}

StringOutputFile::~StringOutputFile() {
  if (stream_) std::fclose(stream_);
  delete location_;
}

// Any stream from an earlier Open is closed first, so opening again with another mode starts over;
// opened_ stays false on every failure path, so later writes drop their text but are still
// counted.
MgErr StringOutputFile::Open(int32 mode) {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  opened_ = false;
  if (!location_) return kArgErr;
  stream_ = OpenReportFile(location_->GetPath(), mode != 0);
  if (!stream_) return kFileOpenErr;
  // Only mode 1 also moves the position to the end of the file before anything is written.
  if (mode == 1) std::fseek(stream_, 0, SEEK_END);
  opened_ = true;
  return kNoErr;
}

int32 StringOutputFile::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int32 count = VPrintf(format, args);
  va_end(args);
  return count;
}

int32 StringOutputFile::VPrintf(const char* format, va_list args) {
  // A message produced while formatting would re-enter this write.
  if (busy_) return count_;
  busy_ = true;
  WriteFormatted(format, args);
  // count_ grows even when no file is open, so the returned value counts calls that wrote or
  // dropped text, not bytes.
  ++count_;
  busy_ = false;
  return count_;
}

void StringOutputFile::WriteFormatted(const char* format, va_list args) {
  if (!format) return;
  // FormatToBuffer is given kBufferSize - 1 = 2047 as its limit, which leaves index n inside
  // buffer_ for the terminator written next.
  const int32 n = FormatToBuffer(buffer_, kBufferSize - 1, format, static_cast<int32>(std::strlen(format)), args);
  buffer_[n] = 0;
  if (stream_ && opened_) std::fwrite(buffer_, 1, static_cast<size_t>(n), stream_);
}

void StringOutputFile::Flush() {
  if (stream_) std::fflush(stream_);
}

StringOutputFork::~StringOutputFork() {
  // A non-owning fork leaves both outputs to its caller; an owning one deletes them here.
  if (owning_) {
    delete first_;
    delete second_;
  }
}

MgErr StringOutputFork::Open(int32 mode) {
  MgErr err = first_ ? first_->Open(mode) : kNoErr;
  // Both outputs are opened, but the second's result replaces the first's, so a failure of the
  // first alone is not returned.
  if (second_) err = second_->Open(mode);
  return err;
}

int32 StringOutputFork::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int32 count = VPrintf(format, args);
  va_end(args);
  return count;
}

int32 StringOutputFork::VPrintf(const char* format, va_list args) {
  int32 count = 0;
  if (first_) {
    // Each output consumes the va_list it gets, so the first receives a copy and the second the
    // original.
    va_list copy;
    va_copy(copy, args);
    count = first_->VPrintf(format, copy);
    va_end(copy);
  }
  if (second_) count = second_->VPrintf(format, args);
  return count;
}

void StringOutputFork::Flush() {
  if (first_) first_->Flush();
  if (second_) second_->Flush();
}

void WriteFailureLogHeader(StringOutput& out, ConstPStr description, const char* unit) {
  char date[kDateTimeTextSize];
  DateTimeText(SecondsNow(), date);
  out.Printf("####\n#Date: %s\n", date);
  if (description) out.Printf("#Desc: %p\n", description);
  if (unit) out.Printf("#RCS: %s\n", unit);
  // ClearPStr empties the buffer, so the system name and version lines print empty values.
  uint8 empty[256];
  ClearPStr(empty);
  out.Printf("#OSName: %p\n#OSVers: %p\n", empty, empty);
  const char* app = ApplicationName();
  out.Printf("#AppName: %s\n#Version: %s\n#AppKind: %s\n", app, app, app);
}
