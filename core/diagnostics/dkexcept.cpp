// DKExcept and the conversion of a caught exception into one.
#include "diagnostics/dkexcept.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <typeinfo>

#include "diagnostics/debugstream.h"

namespace {

// Copies at most size - 1 characters; keeps the tail when keepTail is set.
void CopyCut(char* dst, size_t size, const char* src, bool keepTail) {
  if (!src) {
    dst[0] = '\0';
    return;
  }
  size_t len = std::strlen(src);
  if (len >= size) {
    if (keepTail) src += len - (size - 1);
    len = size - 1;
  }
  std::memcpy(dst, src, len);
  dst[len] = '\0';
}

}  // namespace

DKExcept::DKExcept(MgErr code, const char* detail, const char* file, int32 line)
    : code_(code), line_(line) {
  // Skips the frames of the capture and of this constructor: the first entry lies in the
  // function that made the exception.
  stack_.Capture(2);
  CopyCut(detail_, sizeof detail_, detail, false);
  CopyCut(file_, sizeof file_, file, true);
  std::snprintf(message_, sizeof message_, "DKExcept. Err=%d, File=%s, Line=%d, Detail='%s'",
                static_cast<int>(code_), file_, static_cast<int>(line_), detail_);
}

DKExcept GetExceptionInCatch(const char* file, int32 line) {
  try {
    throw;
  } catch (const DKExcept& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return DKExcept(kMemFullErr, "converted from std::bad_alloc", file, line);
  } catch (const std::bad_cast&) {
    return DKExcept(kBugErr, "converted from std::bad_cast", file, line);
  } catch (const std::exception&) {
    return DKExcept(kBugErr, "converted from std::exception", file, line);
  } catch (...) {
    DebugStream(file, line, DK_UNIT, kDbgSevError)
        << "GetExceptionInCatch() called from inside catch(...) -- " << file << " Line " << line;
    throw;
  }
}
