// The file manager: files named by paths, opened, read, written, sized and flushed, and the
// operations on names in the file system. Every result is an MgErr unless stated.
#pragma once

#include "base/dktypes.h"
#include "files/osfiles.h"
#include "paths/pathref.h"

// Access modes: read and write, read, write, write with the file cut to 0 (FMOpen only).
enum : int32 { kFMReadWrite = 0, kFMRead = 1, kFMWrite = 2, kFMWriteTruncate = 3 };
// Deny modes: others may do nothing, read, or read and write while the file is open.
enum : int32 { kFMDenyReadWrite = 0, kFMDenyWrite = 1, kFMDenyNone = 2 };
// Seek modes.
enum : int32 { kFMFromStart = 1, kFMFromEnd = 2, kFMFromCurrent = 3 };

// Flags of FValidateNameChars.
enum : int32 { kFNameBadChars = 0x04, kFNameDevice = 0x08, kFNameTrailingDot = 0x20 };

// The Windows name buffer: at most 259 characters and a terminator.
constexpr int32 kOSNameSize = 260;

// The thread's last Windows error as an MgErr.
MgErr FMErrFromLastError();
MgErr FMErrFromWindowsError(uint32 error);

MgErr FMOpen(FMFile* out, Path path, int32 access, int32 deny);
MgErr FMCreate(FMFile* out, Path path, int32 permissions, int32 access, int32 deny, int32 further,
               int32 createAlways, uint32 fileType, uint32 creator);
MgErr FMClose(FMFile file);
MgErr FMRead(FMFile file, int32 count, int32* countRead, void* buffer);
MgErr FMWrite(FMFile file, int32 count, int32* countWritten, const void* buffer);
MgErr FMSeek64(FMFile file, int64 offset, int32 mode);
MgErr FMSeek(FMFile file, int32 offset, int32 mode);
MgErr FMTell(FMFile file, int32* position);
MgErr FMTell64(FMFile file, int64* position);
MgErr FGetEOF(FMFile file, int32* size);
MgErr FMSetEOF64(FMFile file, int64 size);
MgErr FMSetEOF(FMFile file, int32 size);
MgErr FMFlush(FMFile file);

// 0 nothing there or no usable path, 1 a file, 2 a directory (also a path with no element).
int32 FExists(Path path);
// 0 a directory, 1 a file, 7 nothing there.
MgErr FCheckDirectory(Path path);
MgErr FRemove(Path path);
MgErr FMove(Path from, Path to);
MgErr FCopyIntoWin32(Path from, Path to, int32 resolveSource);
MgErr FGetTempDir(Path out);
MgErr FResolveCase(Path path);
// The last-write time in seconds since 1904, and whether the file is read-only (may be NULL).
MgErr FGetModInfo(Path path, FMFile file, uint32* modified, int32* readOnly);
int32 FMApplyUMask(int32 permissions);

MgErr FPathToOSName(Path path, char* name, int32 resolve);
// Why a name cannot be a Windows file name (0 when it can); offending characters are
// appended to out (a zero-terminated text, may be NULL).
int32 FValidateNameChars(ConstPStr name, char* out);
// State: 0 not known, 1 exists, 2 does not exist. 1 when the name was replaced.
int32 Win32ResolveShortCut(char* name, int32 state);
int32 ResolveShortCutsInPath(char* name);

// The file manager service's mutex (created by Start, destroyed by Stop).
MgErr StartFileManager();
void StopFileManager();
