// The packing: the library read into a handle, written as a ".dsb" code-resource file or put
// into a program file in place of its code resource, and the "-r" copy.
#include <cstring>
#include <memory>

#include "diagnostics/debugstream.h"
#include "files/filemanager.h"
#include "memory/memory.h"
#include "paths/fpath.h"
#include "resources/resmanager.h"
#include "resources/rsrcformat.h"
#include "strings/pstr.h"
#include "packoptions.h"
#include "replacefile.h"

#undef DK_UNIT
// Redefined after the #undef so that this file's value replaces any one set by an included header.
#define DK_UNIT "codepacker"

namespace {

// These are the resource types this packer writes or removes. PLAT receives the processor name and
// DKSB the library's bytes. LIsb is only ever taken out of a program file. DRVK is the creator
// given to a new .dsb file.
constexpr uint32 kTypePLAT = dk::rsrc::FourCC("PLAT");
constexpr uint32 kTypeDKSB = dk::rsrc::FourCC("DKSB");
constexpr uint32 kTypeLIsb = dk::rsrc::FourCC("LIsb");
constexpr uint32 kCreatorDRVK = dk::rsrc::FourCC("DRVK");

// A memory bailout closes and reopens the file and copies again; a copy that keeps running
// out of memory on the same resource would otherwise repeat without end.
constexpr int32 kMaxMemoryBailouts = 3;

// Deleter that lets a unique_ptr own a Path. The path goes to FReleasePath when its owner leaves
// scope, so each early return in MakeWorkingCopy releases it.
struct PathReleaser {
  void operator()(Path p) const { FReleasePath(&p); }
};
using OwnedPath = std::unique_ptr<PathRef, PathReleaser>;

// The code name with a four-character extension appended for as long as the object lives.
class NameWithExtension {
 public:
  // Writes the four extension bytes just past the name's last character and grows the length byte
  // by 4. For example, "five" (length 4) reads as "five.dll" (length 8). The name is at most
  // kPackerMaxNameLength (251) characters, so the result fits the 255 of the PStr.
  explicit NameWithExtension(const char* extension) {
    uint8* name = gPackOptions.codeName;
    saved_ = name[0];
    std::memcpy(name + 1 + name[0], extension, 4);
    name[0] = static_cast<uint8>(name[0] + 4);
  }
  // Only the length byte is restored. The appended bytes stay in the buffer but lie past the
  // length, so the name reads as before.
  ~NameWithExtension() { gPackOptions.codeName[0] = saved_; }
  // Not copyable: each object undoes exactly the one extension it appended.
  NameWithExtension(const NameWithExtension&) = delete;
  NameWithExtension& operator=(const NameWithExtension&) = delete;

 private:
  uint8 saved_;
};

// Removes a named resource of the file, keeping its id; false when it is not there.
bool TakeOut(ResRefnum refnum, uint32 type, int32* id, MgErr* err) {
  // Looks the resource up by type and the current code name. On a lookup error, *err carries it
  // and the file is not touched.
  DSHandle h = nullptr;
  *err = RGetNamed(refnum, type, gPackOptions.codeName, &h);
  if (*err) return false;
  uint32 ignoredType = 0;
  uint8 ignoredName[256];
  // Only the id is kept, so that the replacement can be added under the same id. Type and name go
  // into throwaway buffers.
  RGetInfo(h, id, &ignoredType, ignoredName);
  // The data stays with us once removed; nothing needs it.
  if (RRemove(h, refnum) == kNoErr) DSDisposeHandle(h);
  // The result says only that the resource was found; the outcome of RRemove is not passed on.
  return true;
}

// A copy of the program file beside it, on which "-vi" works until it is complete.
MgErr MakeWorkingCopy(Path original, OwnedPath* working) {
  // The path is owned by `owned` from the start, so every early return below releases it. On
  // success, ownership moves to *working.
  Path copy = FEmptyPath(nullptr);
  OwnedPath owned(copy);
  if (!copy) return kMemFullErr;
  uint8 name[256];
  if (FCopyPathInto(copy, original) != kNoErr || FElementName(original, -1, name) != kNoErr) return kArgErr;
  // The name plus the six-character suffix must fit the 255 characters of a PStr. A 249-character
  // name is the longest accepted, and it becomes 255.
  if (name[0] > 255 - 6) return kArgErr;
  // For example, "prog.vi" becomes "prog.vi.cpnew", in the same folder as the original.
  std::memcpy(name + 1 + name[0], ".cpnew", 6);
  name[0] = static_cast<uint8>(name[0] + 6);
  // FDirName in place turns the copied path into its folder, and the new name is then appended to
  // that folder.
  if (MgErr err = FDirName(copy, copy)) return err;
  if (MgErr err = FAppendName(copy, name)) return err;

  FMFile in = nullptr;
  if (MgErr err = FMOpen(&in, original, kFMRead, kFMDenyNone)) return err;
  FMFile out = nullptr;
  MgErr err = FMCreate(&out, copy, FMApplyUMask(0666), kFMWrite, kFMDenyReadWrite, 0, 1, 0, 0);
  if (err) {
    FMClose(in);
    return err;
  }
  // Allocated with nothrow new, so that a failed allocation becomes kMemFullErr rather than an
  // exception.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[1 << 20]);
  if (!buffer) err = kMemFullErr;
  // Copies in 1 MiB blocks. A kEofErr that came with bytes is treated as a last block, which is
  // still written. A kEofErr with no bytes ends the copy without error. A read shorter than 1 MiB
  // with no error is also written and then taken as the last block.
  while (!err) {
    int32 got = 0;
    err = FMRead(in, 1 << 20, &got, buffer.get());
    if (err == kEofErr && got > 0) err = kNoErr;
    else if (err == kEofErr) {
      err = kNoErr;
      break;
    }
    if (err) break;
    int32 written = 0;
    err = FMWrite(out, got, &written, buffer.get());
    // A write that stores fewer bytes than asked is reported as kDiskFullErr.
    if (!err && written != got) err = kDiskFullErr;
    if (!err && got < (1 << 20)) break;
  }
  FMClose(in);
  // The output is closed even after an error. A close failure counts only when the copy itself
  // succeeded, so the first error is the one returned.
  const MgErr closed = FMClose(out);
  if (!err) err = closed;
  if (err) {
    // On any failure the partial copy is deleted and the original is left alone.
    FRemove(copy);
    return err;
  }
  *working = std::move(owned);
  return kNoErr;
}

}  // namespace

// The directory path is made from its text once and kept in gPackOptions. Returns that
// conversion's MgErr, 1 when the library can't be read, 2 when the 4-byte handle can't be had, or
// else whatever PackerWrite gives. PackerMain prints a non-zero value and exits with 2; for
// example, a missing library prints 1.
int32 PackerBuild() {
  if (!gPackOptions.directoryPath) {
    if (MgErr err = PackerTextToPath(gPackOptions.directoryText, &gPackOptions.directoryPath)) {
      DK_DEBUG(kDbgSevTrace) << "FTextToPath error: " << err;
      return err;
    }
  }
  // The code handle is owned here until PackerWrite takes it, so each failure path below disposes
  // what it holds.
  DSHandle code = PackerReadCode();
  if (!code) {
    DK_DEBUG(kDbgSevTrace) << "Couldn't get code resource";
    return 1;
  }
  DSHandle processor = DSNewHandle(4);
  if (!processor) {
    DK_DEBUG(kDbgSevTrace) << "memory error";
    DSDisposeHandle(code);
    return 2;
  }
  // The processor resource is always the four bytes "i386", whatever the host. The golden-file
  // test depends on this.
  std::memcpy(*processor, "i386", 4);
  // PackerWrite takes both handles and disposes the ones it does not add to the file.
  return PackerWrite(code, processor);
}

// Reads <directory>/<code name>.dll whole into a new handle, or returns nullptr after a trace
// line. The directory path in gPackOptions is changed in place: the name is appended here and cut
// off again by FDirName at the end.
DSHandle PackerReadCode() {
  Path directory = gPackOptions.directoryPath;
  MgErr err;
  {
    // The extension is needed only while FAppendName runs; the name's length is restored before
    // anything else reads it.
    NameWithExtension dll(".dll");
    err = FAppendName(directory, gPackOptions.codeName);
  }
  if (err) {
    DK_DEBUG(kDbgSevTrace) << "FAppendName error 1";
    return nullptr;
  }
  DSHandle h = nullptr;
  FMFile file = nullptr;
  if ((err = FMOpen(&file, directory, kFMRead, kFMDenyNone)) != kNoErr) {
    DK_DEBUG(kDbgSevTrace) << "FMOpen error " << err << " on path " << DbgFmtPath(directory);
  } else {
    int32 size = 0;
    // The handle is sized from the file's end-of-file position, so the whole file is read in one
    // FMRead after seeking to the start.
    if ((err = FGetEOF(file, &size)) != kNoErr) {
      DK_DEBUG(kDbgSevTrace) << "FGetEOF error " << err;
    } else if (!(h = DSNewHandle(static_cast<uint32>(size)))) {
      DK_DEBUG(kDbgSevTrace) << "memory error";
    } else {
      int32 read = 0;
      if ((err = FMSeek(file, 0, kFMFromStart)) != kNoErr) {
        DK_DEBUG(kDbgSevTrace) << "FMSeek error " << err;
      } else if ((err = FMRead(file, size, &read, *h)) != kNoErr || read != size) {
        // A read that returns fewer bytes than the size without an error is reported as kEofErr.
        if (!err) err = kEofErr;
        DK_DEBUG(kDbgSevTrace) << "FMRead error " << err;
      }
      // On any failure after allocation the handle is freed, so the caller gets either the whole
      // file or nullptr.
      if (err) {
        DSDisposeHandle(h);
        h = nullptr;
      }
    }
    if (MgErr closeErr = FMClose(file)) DK_DEBUG(kDbgSevTrace) << "FMClose error " << closeErr;
  }
  // Runs on every path, including a failed open, because FAppendName above has already added the
  // name to the shared directory path.
  if (MgErr dirErr = FDirName(directory, directory)) DK_DEBUG(kDbgSevTrace) << "FDirName error " << dirErr;
  return h;
}

// Adds PLAT and DKSB under the code name, then the "-r" resources. The file is either a new
// <name>.dsb in the directory or a working copy of the "-vi" program file. Takes ownership of both
// handles on every path. Returns kNoErr only after the file was closed and, for "-vi", moved over
// the program file.
MgErr PackerWrite(DSHandle code, DSHandle processor) {
  ResRefnum refnum = 0;
  bool open = false;
  // A new file uses ids 0. With "-vi" the ids are those of the resources being replaced, so the
  // program file keeps its numbering; the tests expect DKSB 7 and PLAT 9 back.
  int32 platId = 0;
  int32 dksbId = 0;
  MgErr result = kNoErr;
  // With "-vi" the work is done on a copy that replaces the program file once it is complete.
  OwnedPath working;
  // The file opened here, and opened again after each memory bailout: the new .dsb path or the
  // working copy.
  Path target = nullptr;

  if (!gPackOptions.programFilePath) {
    Path directory = gPackOptions.directoryPath;
    {
      NameWithExtension dsb(".dsb");
      // This appends to the shared directory path. FDirName near the end removes the name again.
      result = FAppendName(directory, gPackOptions.codeName);
    }
    if (result) {
      DK_DEBUG(kDbgSevTrace) << "FAppendName error " << result;
      DSDisposeHandle(code);
      DSDisposeHandle(processor);
      return result;
    }
    target = directory;
    // The new file gets creator DRVK and type DKSB.
    if ((result = RCreateFile(target, 1, kCreatorDRVK, kTypeDKSB, FMApplyUMask(0666))) != kNoErr) {
      DK_DEBUG(kDbgSevTrace) << "err=" << result << " from RCreateFile(" << DbgFmtPath(target) << ")";
    } else if ((result = ROpenFile(target, kFMReadWrite, &refnum, nullptr, nullptr)) != kNoErr) {
      DK_DEBUG(kDbgSevTrace) << "error " << result << " opening new code resource's resource file";
    } else {
      open = true;
    }
  } else {
    if ((result = MakeWorkingCopy(gPackOptions.programFilePath, &working)) != kNoErr) {
      DK_DEBUG(kDbgSevTrace) << "error " << result << " opening new code resource's resource file";
    } else if ((result = ROpenFile(working.get(), kFMReadWrite, &refnum, nullptr, nullptr)) != kNoErr) {
      DK_DEBUG(kDbgSevTrace) << "error " << result << " opening new code resource's resource file";
    } else {
      open = true;
      target = working.get();
      int32 ignoredId = 0;
      MgErr lookup = kNoErr;
      // The code resource must be present under the code name; otherwise nothing is added and
      // RGetNamed's error becomes the result.
      if (!TakeOut(refnum, kTypeDKSB, &dksbId, &lookup)) {
        DK_DEBUG(kDbgSevTrace) << "VI must already have '" << DbgFmtPStr(gPackOptions.codeName)
                               << ".dsb' loaded in.";
        DK_DEBUG(kDbgSevTrace) << "couldn't get resource named '" << DbgFmtPStr(gPackOptions.codeName)
                               << ".dsb' in VI '" << DbgFmtPath(gPackOptions.programFilePath) << "'";
        result = lookup;
      } else {
        // PLAT and LIsb may be missing, so their results are ignored. A missing PLAT leaves platId
        // at 0. LIsb is removed and not added back.
        TakeOut(refnum, kTypePLAT, &platId, &lookup);
        TakeOut(refnum, kTypeLIsb, &ignoredId, &lookup);
      }
    }
  }

  bool codeAdded = false;
  bool processorAdded = false;
  if (open && !result) {
    // PLAT goes in before DKSB. If PLAT fails, neither is added and both handles are freed below.
    if ((result = RAdd(processor, refnum, kTypePLAT, platId, gPackOptions.codeName)) != kNoErr) {
      DK_DEBUG(kDbgSevTrace) << "error " << result << " on RAdd(PLAT)";
    } else {
      processorAdded = true;
      if ((result = RAdd(code, refnum, kTypeDKSB, dksbId, gPackOptions.codeName)) != kNoErr) {
        DK_DEBUG(kDbgSevTrace) << "error " << result << " on RAdd(DKSB)";
      } else {
        codeAdded = true;
      }
    }
  }
  // An added handle belongs to the resource file from here on; only handles that were not added
  // are freed here.
  if (!processorAdded) DSDisposeHandle(processor);
  if (!codeAdded) DSDisposeHandle(code);

  // Runs only while the file is open and no error is set. A kMemFullErr from the copy closes and
  // reopens the file and copies again, with up to three bailouts, so four copies in all. Any other
  // error, or the fourth kMemFullErr, ends the build with that error. On a later pass, resources
  // RAdd finds already present are skipped.
  for (int32 bailouts = 0; open && !result;) {
    const MgErr copied = PackerCopyResources(refnum);
    if (copied == kNoErr) break;
    if (copied != kMemFullErr || bailouts == kMaxMemoryBailouts) {
      DK_DEBUG(kDbgSevTrace) << "error adding additional resources";
      result = copied;
      break;
    }
    ++bailouts;
    // open is cleared first, so a failed close or reopen leaves nothing to close at the end.
    open = false;
    if ((result = RCloseFile(refnum)) != kNoErr) {
      DK_DEBUG(kDbgSevTrace) << "error " << result << " closing file in memory bailout";
    } else if ((result = ROpenFile(target, kFMReadWrite, &refnum, nullptr, nullptr)) != kNoErr) {
      DK_DEBUG(kDbgSevTrace) << "error " << result << " opening new code resource's resource file";
    } else {
      open = true;
    }
  }

  // The file is complete only once the closing write succeeded.
  if (open) {
    if (MgErr closeErr = RCloseFile(refnum)) {
      DK_DEBUG(kDbgSevTrace) << "resource error " << closeErr << " on RCloseFile";
      // A close error is kept only when no earlier error was set, so the first error is reported.
      if (!result) result = closeErr;
    }
  }
  // The program file is replaced only when every step succeeded. Otherwise the working copy is
  // deleted and the original stays as it was.
  if (working) {
    if (!result) result = ReplaceFileWith(working.get(), gPackOptions.programFilePath);
    if (result) FRemove(working.get());
  } else if (target) {
    // The directory path named the new file; it names the directory again.
    FDirName(target, target);
  }
  // Printed only on success. The code type has no terminator, hence %.4s, and the %p conversion
  // prints the PStr code name, as the tests' "five.dsb" shows.
  if (!result) DBPrintf("Dravik resource file, type '%.4s', name '%p.dsb', created properly.", gPackOptions.codeType,
                        gPackOptions.codeName);
  return result;
}

// Copies every resource of the "-r" file into destination, keeping its type, id, name and
// attributes; without "-r" there is nothing to do. A resource RAdd reports as already present is
// traced and skipped. For example, a file holding PLAT 0, DKSB 0 and STR 5 adds only STR 5 to a
// new .dsb.
MgErr PackerCopyResources(ResRefnum destination) {
  if (!gPackOptions.resourceFileText) return kNoErr;
  // The path is made once and kept, so the copies after a memory bailout reuse it.
  if (!gPackOptions.resourceFilePath) {
    if (MgErr err = PackerTextToPath(gPackOptions.resourceFileText, &gPackOptions.resourceFilePath)) {
      DK_DEBUG(kDbgSevTrace) << "FTextToPath error";
      return err;
    }
  }
  ResRefnum source = 0;
  if (MgErr err = ROpenFile(gPackOptions.resourceFilePath, kFMRead, &source, nullptr, nullptr)) {
    DK_DEBUG(kDbgSevTrace) << "ROpenFile error " << err << " on " << DbgFmtPath(gPackOptions.resourceFilePath)
                           << " (3)";
    return err;
  }
  // Traces the failing call with its error and passes the error on as the result.
  auto fail = [](const char* what, MgErr err) {
    DK_DEBUG(kDbgSevTrace) << what << err;
    return err;
  };
  MgErr result = kNoErr;
  int32 typeCount = 0;
  if (MgErr err = RCountTypes(source, &typeCount)) result = fail("RCountTypes error ", err);
  // Types and resources are both indexed from 1.
  for (int32 t = 1; !result && t <= typeCount; ++t) {
    uint32 type = 0;
    int32 count = 0;
    if (MgErr err = RGetIndType(source, &type, t)) {
      result = fail("RGetIndType error ", err);
    } else if (MgErr err2 = RCount(source, type, &count)) {
      result = fail("RCount error ", err2);
    }
    for (int32 i = 1; !result && i <= count; ++i) {
      DSHandle h = nullptr;
      uint32 attributes = 0;
      int32 id = 0;
      uint32 resType = 0;
      uint8 name[256] = {0};
      if (MgErr err = RGetInd(source, type, i, &h)) {
        result = fail("RGetInd error ", err);
      } else if (MgErr err2 = RGetAttrs(h, &attributes)) {
        result = fail("RGetAttrs error ", err2);
      } else if (MgErr err3 = RGetInfo(h, &id, &resType, name)) {
        result = fail("RGetInfo error ", err3);
      }
      if (result) break;
      // The handle is detached from the source before it is handed to RAdd for destination.
      RDetach(h);
      const MgErr added = RAdd(h, destination, resType, id, name);
      if (added == kResExistsErr) {
        DK_DEBUG(kDbgSevTrace) << "didn't add resource type " << DbgFmtQuadChar(resType) << ", id " << id << ", '"
                               << DbgFmtPStr(name) << "'";
        DSDisposeHandle(h);
        continue;
      }
      // Any other RAdd failure frees the handle and ends the copy. After a successful add, the
      // handle is the destination's; its attributes are set again and it is marked changed.
      if (added) {
        DSDisposeHandle(h);
        result = added;
      } else if (MgErr err = RSetAttrs(h, attributes)) {
        result = fail("RSetAttrs error ", err);
      } else if (MgErr err2 = RChanged(h)) {
        result = fail("RChanged error ", err2);
      }
    }
  }
  // Once opened, the source is closed on every path, success or not.
  RCloseFile(source);
  return result;
}
