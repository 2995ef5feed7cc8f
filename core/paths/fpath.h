// The C path functions: Path values made, changed, compared and turned into text.
#pragma once

#include <cstddef>

#include "base/dktypes.h"
#include "diagnostics/debugstream.h"
#include "paths/pathref.h"

// The kinds FPathKind reports.
enum : int16 { kFAbsPath = 0, kFRelPath = 1, kFNotAPath = 2, kFUNCPath = 3 };

// The buffer of FPathToBuffer: a capacity (-1 asks for the length only), then the text.
struct FPathBuffer {
  int32 cnt;
  char str[1];
};
static_assert(offsetof(FPathBuffer, str) == 4);

Path FEmptyPath(Path p);
Path FNoPath(Path p);
MgErr FTextToPath(const char* text, int32 length, Path* out);
MgErr FAppendName(Path p, ConstPStr name);
MgErr FDirName(Path p, Path out);
MgErr FDuplicatePath(Path* p);
MgErr FCopyPathInto(Path dst, Path src);
MgErr FCommonPath(Path p, Path q);
MgErr FTopPath(Path p, Path out);
MgErr FElementName(Path p, int32 index, PStr out);
PStr FElementNameOrNull(Path p, int32 index, PStr out);
int16 FPathKind(Path p);
int32 FHasPath(Path p);
int32 FPathIsAbsolute(Path p);
int32 FPathDepth(Path p);
int16 FPathElementCount(Path p);
MgErr FPathToLStr(Path p, LStrHandle* out);
DSHandle FPathToCStrHandle(Path p);
MgErr FPathToBuffer(Path p, FPathBuffer* buffer);
MgErr FPathToCStrPtr(Path p, UPtr* out);
void FReleasePath(Path* p);

// The Pascal-string buffer that stands in for a path too long to print: always empty.
ConstPStr PathManagerSparePStr();

// A path in a debug text: "NULL", "<path too long>" from 253 characters on, else its text.
class DbgFmtPath final : public DbgFmtToDebugStream {
 public:
  explicit DbgFmtPath(Path p) : p_(p) {}
  void Put(DebugStream& stream) const override;

 private:
  Path p_;
};
