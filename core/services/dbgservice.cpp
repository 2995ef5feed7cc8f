// DBGService: the debugging preferences, the rotation of the run's log files in the temporary
// folder and the new log with its failure-log header.
#include "services/dbgservice.h"

#include <cstring>
#include <new>

#include "diagnostics/dkexcept.h"
#include "diagnostics/fileloc.h"
#include "files/filemanager.h"
#include "format/lstroutput.h"
#include "format/printf.h"
#include "memory/memory.h"
#include "paths/apppath.h"
#include "paths/fpath.h"
#include "resources/rsrcformat.h"
#include "services/appname.h"
#include "services/preferences.h"
#include "services/services.h"

namespace {

// The single state that Start fills, Stop clears, SetUpLog rebuilds and DbgState hands out.
DbgServiceState gDbg;

constexpr uint32 kBool = dk::rsrc::FourCC("Bool");
constexpr uint32 kInt32 = dk::rsrc::FourCC("I32 ");
constexpr uint32 kPStrList = dk::rsrc::FourCC("CPSt");

// A preference key as a PStr.
struct Key {
  // A length byte then the characters, no terminator; the text must fit in the 63 bytes after the
  // length byte.
  explicit Key(const char* text) {
    const size_t n = std::strlen(text);
    bytes[0] = static_cast<uint8>(n);
    std::memcpy(bytes + 1, text, n);
  }
  uint8 bytes[64];
};

// True only when CfgGetDefault reports kNoErr.
bool ReadBool(const char* key, uint8* value) { return CfgGetDefault(kBool, Key(key).bytes, value) == kNoErr; }

// The value is a 4-byte count in host byte order followed by Pascal strings; reading stops at the
// count, at the handle's end or at a string that would run past it, keeping the strings read so
// far.
void ReadList(const char* key, std::vector<std::string>* list) {
  UHandle h = nullptr;
  if (CfgGetDefault(kPStrList, Key(key).bytes, &h) != kNoErr || !h || !*h) return;
  const uint32 size = DSHandleByteSize(reinterpret_cast<DSHandle>(h));
  const uint8* at = *h;
  int32 count = 0;
  // A handle under four bytes leaves count at 0, so nothing is appended.
  if (size >= 4) std::memcpy(&count, at, 4);
  uint32 offset = 4;
  for (int32 i = 0; i < count && offset < size; ++i) {
    const uint8 n = at[offset];
    if (offset + 1 + n > size) break;
    list->emplace_back(reinterpret_cast<const char*>(at + offset + 1), n);
    offset += 1 + n;
  }
  DSDisposeHandle(reinterpret_cast<DSHandle>(h));
}

std::string LogPrefix() {
  uint8 empty[256];
  ClearPStr(empty);
  uint8 prefix[256];
  FormatPStr(prefix, "%s_%s_%p_", "dksb", ApplicationName(), empty);
  // At most 248 characters, so adding "cur.txt" or "log.txt" (7) gives 255, the most TempFile's
  // one-byte name length allows.
  if (prefix[0] > 248) prefix[0] = 248;
  return std::string(reinterpret_cast<const char*>(prefix + 1), prefix[0]);
}

// Frees the path when an OwnedPath dies, so each early return in TempFile and NewPrintFile
// releases it.
struct PathReleaser {
  void operator()(Path p) const { FReleasePath(&p); }
};
using OwnedPath = std::unique_ptr<PathRef, PathReleaser>;

// Null when the path cannot be made, the name is over 255 characters, or the temporary folder or
// the name cannot be set.
OwnedPath TempFile(const std::string& name) {
  OwnedPath p(FEmptyPath(nullptr));
  uint8 element[256];
  if (!p || name.size() > 255 || FGetTempDir(p.get()) != kNoErr) return nullptr;
  element[0] = static_cast<uint8>(name.size());
  std::memcpy(element + 1, name.data(), name.size());
  if (FAppendName(p.get(), element) != kNoErr) return nullptr;
  return p;
}

// The previous run's log replaces the one before it; any failing step ends the rotation.
void RotateLogs() {
  OwnedPath previous = TempFile(DbgPreviousLogName());
  OwnedPath current = TempFile(DbgCurrentLogName());
  if (!previous || !current) return;
  if (FExists(previous.get()) && FRemove(previous.get()) != kNoErr) return;
  // FMove's result is not checked; SetUpLog opens the new log either way.
  if (FExists(current.get())) FMove(current.get(), previous.get());
}

// "dprintf.txt" in the program's own folder, or NULL.
StringOutput* NewPrintFile() {
  OwnedPath folder(FEmptyPath(nullptr));
  // The length byte 11 counts the characters of dprintf.txt.
  uint8 name[] = "\x0b" "dprintf.txt";
  if (!folder || AppFolder(folder.get()) != kNoErr || FAppendName(folder.get(), name) != kNoErr) return nullptr;
  DSHandle text = FPathToCStrHandle(folder.get());
  if (!text) return nullptr;
  std::unique_ptr<FileLoc> location(NewFileLoc(kFileLocAsGiven, reinterpret_cast<const char*>(*text), false));
  DSDisposeHandle(text);
  // With std::nothrow a failed allocation gives null rather than an exception.
  return location ? new (std::nothrow) StringOutputFile(*location) : nullptr;
}

void SetUpLog() {
  // A second start replaces the log: the old one is closed so that it can be moved.
  gDbg.log.output.reset();
  // Rotation comes before the new log is opened, so the last run's current log has become the
  // previous log first.
  RotateLogs();
  std::unique_ptr<FileLoc> location(NewFileLoc(kFileLocTemp, DbgCurrentLogName().c_str(), false));
  if (!location) return;
  StringOutput* log = new (std::nothrow) StringOutputFile(*location);
  // On failure the reset above leaves the state with no log.
  if (!log) return;
  uint8 printToFile = 0;
  if (ReadBool("DPrintfToFile", &printToFile) && printToFile) {
    if (StringOutput* prints = NewPrintFile()) {
      // If the fork cannot be made, the print file is deleted and the log is used alone.
      if (StringOutput* fork = new (std::nothrow) StringOutputFork(prints, log, true)) {
        log = fork;
      } else {
        delete prints;
      }
    }
  }
  DbgLogRecord& record = gDbg.log;
  // Reset to defaults first, so lists and limits from an earlier start are dropped before being
  // read again.
  record = DbgLogRecord{};
  record.output.reset(log);
  // Opened, given its header and two blank lines, and flushed before any preference below is read.
  log->Open(0);
  WriteFailureLogHeader(*log, nullptr, nullptr);
  log->Printf("\n\n");
  log->Flush();

  ReadList("DebugDlgSkipList", &record.dialogSkipList);
  ReadList("DebugLogSkipList", &record.logSkipList);
  CfgGetDefault(kInt32, Key("MaxDWarnsLogged").bytes, &record.maxWarningsLogged);
  CfgGetDefault(kInt32, Key("MaxDPrintfsLogged").bytes, &record.maxPrintsLogged);
  ReadBool("DAbortDialog", &record.abortDialog);
  uint8 promote = 0;
  record.promoteWarnings = ReadBool("promoteDWarnInternals", &promote) ? (promote ? 1 : 2) : 0;
  record.emptyList.clear();
  record.created = true;
}

}  // namespace

const DbgServiceState& DbgState() { return gDbg; }

std::string DbgCurrentLogName() { return LogPrefix() + "cur.txt"; }

std::string DbgPreviousLogName() { return LogPrefix() + "log.txt"; }

MgErr DBGService::Start() {
  ReadBool("debugging", &gDbg.debugging);
  ReadBool("debugkeys", &gDbg.debugKeys);
  uint8 createLog = 0;
  // Only an explicit false skips the log: a missing preference sets it up too.
  if (!ReadBool("createLogFile", &createLog) || createLog) SetUpLog();
  // The buffer's construction can throw DKExcept or std::bad_alloc; both become error codes, and
  // then no mutex is created.
  try {
    gDbg.textBuffer = new LStrOutput(0);
  } catch (const DKExcept& e) {
    return e.Code();
  } catch (const std::bad_alloc&) {
    return kMemFullErr;
  }
  // Start's result is that of the mutex creation.
  return ThMutexCreate(&gDbg.mutex, nullptr);
}

MgErr DBGService::Stop() {
  // Pointers are cleared so that a second Stop finds nothing to destroy or delete; the log stays
  // open.
  if (gDbg.mutex) ThMutexDestroy(gDbg.mutex);
  gDbg.mutex = nullptr;
  delete gDbg.textBuffer;
  gDbg.textBuffer = nullptr;
  return kNoErr;
}
