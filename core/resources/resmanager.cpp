// The resource manager: the map from refnums to open files, the handle cache and the R* API.
#undef DK_UNIT
#define DK_UNIT "ResourceManager"

#include "resources/resmanager.h"

#include "cookies/cookiejar.h"
#include "cookies/pointerarray.h"
#include "diagnostics/debugstream.h"
#include "diagnostics/dkexcept.h"
#include "memory/memory.h"
#include "resources/resfileio.h"
#include "threads/thmutex.h"

namespace {

// The refnum table. Static storage: Start makes its jar, Stop disposes it.
CookieJar<ResClassStorage*> gFileMap;
// Set only after both the jar and the resource lock exist. Every R* function checks it through
// MapReady, and it makes repeated Start or Stop calls return at once.
bool gStarted = false;

// Shared objects returned for an unknown refnum or handle, so callers can call through the result
// without a null check. NULLResource answers every query with kResNotFoundErr, a null pointer or
// 0.
NULLResFile gNullResFile;
NULLResource gNullResource;

// The two most recent handle lookups, most recent first. A null handle never matches.
struct HandleCacheEntry {
  DSHandle handle;
  Resource* resource;
};
// Slot 0 is the most recent lookup and slot 1 the one before it; an entry of {nullptr, nullptr} is
// empty.
HandleCacheEntry gHandleCache[2] = {};
ResHandleCacheStats gCacheStats = {};

void ClearHandleCache() { gHandleCache[0] = gHandleCache[1] = {nullptr, nullptr}; }

void PutInHandleCache(DSHandle h, Resource* resource) {
  if (!h) return;
  // When h is already in front, only its resource is refreshed. Otherwise the old front moves to
  // slot 1 and the old slot 1 is dropped. For example, [A,B] plus C gives [C,A], and [A,B] plus B
  // gives [B,A], so a handle never appears twice.
  if (gHandleCache[0].handle != h) gHandleCache[1] = gHandleCache[0];
  gHandleCache[0] = {h, resource};
}

// Every R* function needs the map: without it the manager was never started.
bool MapReady() {
  if (gStarted) return true;
  DK_DEBUG(kDbgSevFatal) << "Resource File Map not initialized.";
  return false;
}

DKResFile* FileOf(ResRefnum refnum) {
  ResClassStorage* storage = nullptr;
  // An unknown cookie, an empty record or a record of another kind all count as no file.
  if (gFileMap.GetInfo(refnum, &storage) != kNoErr || !storage || storage->kind != kResClassFile)
    return nullptr;
  return static_cast<DKResFile*>(storage->object);
}

// Runs fn on each open file in the jar's order until it answers true.
template <typename Fn>
void ForEachFile(Fn fn) {
  PointerArray refnums;
  // The refnums are copied out first, so fn may dispose cookies while the walk goes on, as
  // StopResourceManager does.
  if (gFileMap.List(&refnums) != kNoErr) return;
  for (int32 i = 0; i < refnums.Count(); ++i)
    if (DKResFile* file = FileOf(refnums.Get(i)); file && fn(refnums.Get(i), file)) return;
}

}  // namespace

ResFile* RefnumToResFile(ResRefnum refnum) {
  DKResFile* file = FileOf(refnum);
  return file ? static_cast<ResFile*>(file) : &gNullResFile;
}

Resource* HandleToResource(DSHandle h) {
  // Every call counts, including one with a null handle, which can never hit.
  ++gCacheStats.lookups;
  for (const HandleCacheEntry& entry : gHandleCache)
    if (h && entry.handle == h) {
      ++gCacheStats.hits;
      return entry.resource;
    }
  Resource* found = nullptr;
  // The search stops at the first file whose RFindHandle succeeds.
  ForEachFile([&](ResRefnum, DKResFile* file) { return file->RFindHandle(h, &found) == kNoErr; });
  // A miss is not cached, so the next lookup of the same handle searches all files again.
  if (!found) return &gNullResource;
  PutInHandleCache(h, found);
  return found;
}

void ResourceManagerForget(Resource* resource) {
  // Each slot pointing at the object is emptied, so the cache never returns a destroyed resource.
  // ~DKResource calls this.
  for (HandleCacheEntry& entry : gHandleCache)
    if (entry.resource == resource) entry = {nullptr, nullptr};
}

ResHandleCacheStats ResourceHandleCacheStats() { return gCacheStats; }

MgErr StartResourceManager() {
  if (gStarted) return kNoErr;
  try {
    // A failed Init is turned into an exception and caught at once, so the caller gets the
    // exception's code.
    if (gFileMap.Init(0) != kNoErr) throw DKExcept(kMemFullErr, "ResFileMap", __FILE__, __LINE__);
  } catch (const DKExcept& e) {
    return e.Code();
  }
  ThMutex lock = nullptr;
  const MgErr err = ThMutexCreate(&lock, nullptr);
  // The jar is disposed again and gStarted stays false, so a later Start begins from scratch.
  if (err) {
    gFileMap.Dispose();
    return err;
  }
  SetResourceLock(lock);
  ClearHandleCache();
  gStarted = true;
  return kNoErr;
}

void StopResourceManager() {
  if (!gStarted) return;
  int32 count = 0;
  // A bad jar or files still open only produce a message; shutdown goes on regardless.
  if (gFileMap.Count(&count) != kNoErr)
    DK_DEBUG(kDbgSevError) << "ResFileMap::~ResFileMap. Bad Cookie Jar()";
  else if (count > 0)
    DK_DEBUG(kDbgSevWarn) << "The Resource Manager is being shut down with open files!";
  // The files stay open and unwritten; only the records that named them go with the jar.
  ForEachFile([](ResRefnum refnum, DKResFile*) {
    ResClassStorage* storage = nullptr;
    // The lambda returns false, so the walk covers every file and frees each record.
    gFileMap.DisposeCookie(refnum, &storage);
    delete storage;
    return false;
  });
  gFileMap.Dispose();
  ClearHandleCache();
  ThMutex lock = ResourceLock();
  // The lock is cleared before it is destroyed, so ResourceLock never hands out a destroyed mutex.
  SetResourceLock(nullptr);
  ThMutexDestroy(lock);
  gStarted = false;
}

MgErr ROpenResIO(std::unique_ptr<ResIO> io, ResRefnum* refnum, uint32* fileType, uint32* creator) {
  if (!MapReady()) return kBugErr;
  // The outs are zeroed before the argument check, so even a kArgErr result leaves them at 0.
  if (fileType) *fileType = 0;
  if (creator) *creator = 0;
  if (!refnum) return kArgErr;
  auto file = std::make_unique<DKResFile>();
  // On failure the unique_ptr deletes the unopened file.
  if (const MgErr err = file->ROpen(std::move(io))) return err;
  auto* storage = new ResClassStorage{kResClassFile, file.get()};
  const MCCookie cookie = gFileMap.NewCookie(storage);
  // A cookie of 0 means the jar could not register the record.
  if (cookie == 0) {
    // Not registered: nobody could ever close it, so it is closed here.
    delete storage;
    file->RCloseFile();
    return kMemFullErr;
  }
  const dk::rsrc::HeaderInfo header = file->Header();
  if (fileType) *fileType = header.fileType;
  if (creator) *creator = header.creator;
  // Ownership passes to the jar record only after registration succeeded; RCloseFile deletes the
  // file later.
  file.release();
  *refnum = cookie;
  return kNoErr;
}

MgErr ROpenFile(Path path, int32 permission, ResRefnum* refnum, uint32* fileType, uint32* creator) {
  if (!MapReady()) return kBugErr;
  if (fileType) *fileType = 0;
  if (creator) *creator = 0;
  // Any permission other than 0 or 1 is rejected before anything is opened. The second argument to
  // Open is true only for permission 1.
  if (!refnum || (permission != 0 && permission != 1)) return kArgErr;
  auto io = std::make_unique<ResFileIO>();
  if (const MgErr err = io->Open(path, permission == 1)) return err;
  return ROpenResIO(std::move(io), refnum, fileType, creator);
}

MgErr RCreateFile(Path path, int32 replace, uint32 creator, uint32 fileType, int32 mode) {
  if (!MapReady()) return kBugErr;
  ResFileIO io;
  MgErr err = io.Create(path, replace, fileType, creator, mode);
  if (err) return err;
  dk::rsrc::HeaderInfo empty;
  empty.version = dk::rsrc::kWrittenVersion;
  empty.fileType = fileType;
  empty.creator = creator;
  // Map and data both start right after the header, and both sizes stay 0, which makes the
  // container empty.
  empty.mapOffset = empty.dataOffset = dk::rsrc::kHeaderSize;
  uint8 header[dk::rsrc::kHeaderSize];
  dk::rsrc::EncodeHeader(empty, header);
  err = io.Write(header, dk::rsrc::kHeaderSize);
  // Close runs even after a failed write, and the write's error takes precedence over the close's.
  const MgErr closed = io.Close();
  return err ? err : closed;
}

MgErr RCloseFile(ResRefnum refnum) {
  if (!MapReady()) return kBugErr;
  DKResFile* file = FileOf(refnum);
  if (!file) return gNullResFile.RCloseFile();
  // The record and the file are deleted even when the close failed, and that error is returned
  // afterwards.
  const MgErr err = file->RCloseFile();
  ResClassStorage* storage = nullptr;
  gFileMap.DisposeCookie(refnum, &storage);
  delete storage;
  delete file;
  // Cached entries may point into the deleted file.
  ClearHandleCache();
  return err;
}

MgErr RAdd(DSHandle h, ResRefnum refnum, uint32 type, int32 id, ConstPStr name) {
  if (!MapReady()) return kBugErr;
  return RefnumToResFile(refnum)->RAdd(h, type, id, name);
}

MgErr RCount(ResRefnum refnum, uint32 type, int32* count) {
  if (!MapReady()) return kBugErr;
  return RefnumToResFile(refnum)->RCount(type, count);
}

MgErr RCountTypes(ResRefnum refnum, int32* count) {
  if (!MapReady()) return kBugErr;
  return RefnumToResFile(refnum)->RCountTypes(count);
}

namespace {

// The handle of a resource found by RGetInd or RGetNamed, which goes to the cache's front.
MgErr HandOut(MgErr err, Resource* resource, DSHandle* h) {
  // A null out gives kArgErr. The out is set to null before the error check, so any failure leaves
  // it null.
  if (!h) return err ? err : kArgErr;
  *h = nullptr;
  if (err) return err;
  *h = resource->GetHandle();
  // A null handle from a found resource counts as an allocation failure, for example a mapped copy
  // that could not be made.
  if (!*h) return kMemFullErr;
  PutInHandleCache(*h, resource);
  return kNoErr;
}

}  // namespace

MgErr RGetInd(ResRefnum refnum, uint32 type, int32 index, DSHandle* h) {
  if (!MapReady()) return kBugErr;
  Resource* resource = nullptr;
  const MgErr err = h ? RefnumToResFile(refnum)->RGetInd(type, index, &resource) : kArgErr;
  return HandOut(err, resource, h);
}

MgErr RGetIndType(ResRefnum refnum, uint32* type, int32 index) {
  if (!MapReady()) return kBugErr;
  return RefnumToResFile(refnum)->RGetIndType(type, index);
}

MgErr RGetNamed(ResRefnum refnum, uint32 type, ConstPStr name, DSHandle* h) {
  if (!MapReady()) return kBugErr;
  Resource* resource = nullptr;
  const MgErr err = h ? RefnumToResFile(refnum)->RGetNamed(type, name, &resource) : kArgErr;
  return HandOut(err, resource, h);
}

MgErr RGetInfo(DSHandle h, int32* id, uint32* type, PStr name) {
  if (!MapReady()) return kBugErr;
  return HandleToResource(h)->GetInfo(id, type, name);
}

MgErr RGetAttrs(DSHandle h, uint32* attributes) {
  if (!MapReady()) return kBugErr;
  return HandleToResource(h)->GetAttrs(attributes);
}

MgErr RSetAttrs(DSHandle h, uint32 attributes) {
  if (!MapReady()) return kBugErr;
  return HandleToResource(h)->SetAttrs(attributes);
}

MgErr RChanged(DSHandle h) {
  if (!MapReady()) return kBugErr;
  return HandleToResource(h)->Changed();
}

MgErr RDetach(DSHandle h) {
  if (!MapReady()) return kBugErr;
  Resource* resource = HandleToResource(h);
  const MgErr err = resource->Detach();
  // Only a successful Detach of a real resource deletes it. Detach has already made the data
  // holder forget its handle, so the handle stays with the caller.
  if (err == kNoErr && resource != &gNullResource) delete resource;
  ClearHandleCache();
  return err;
}

MgErr RRemove(DSHandle h, ResRefnum refnum) {
  if (!MapReady()) return kBugErr;
  DKResFile* owner = FileOf(refnum);
  Resource* found = nullptr;
  DKResFile* holder = nullptr;
  // Every file is searched directly instead of going through HandleToResource, so the file holding
  // the handle is known. It must be the file that refnum names.
  ForEachFile([&](ResRefnum, DKResFile* file) {
    if (file->RFindHandle(h, &found) != kNoErr) return false;
    holder = file;
    return true;
  });
  ClearHandleCache();
  if (!found || holder != owner) return kResNotFoundErr;
  // The handle goes back to the caller only when the removal will happen: a protected
  // resource or a read-only file keeps its data.
  uint32 attributes = 0, fileAttributes = 0;
  if (const MgErr err = found->GetAttrs(&attributes)) return err;
  if (const MgErr err = owner->RGetFileAttrs(&fileAttributes)) return err;
  // A read-only file is checked before the protected bit, so it gives kPermErr even for a
  // protected resource.
  if (fileAttributes & dk::rsrc::kMapReadOnly) return kPermErr;
  if (attributes & dk::rsrc::kResProtected) return kResNotFoundErr;
  // The data is forgotten before the removal, so the caller keeps the handle.
  found->ForgetData();
  return owner->RRemove(found);
}
