// Resource data holders, DKResource and NULLResource.
#undef DK_UNIT
#define DK_UNIT "Resource"

#include "resources/resource.h"

#include <mutex>
#include <unordered_set>

#include "diagnostics/debugstream.h"
#include "memory/memory.h"
#include "resources/resfile.h"
#include "resources/resmanager.h"

namespace {

// Every handle that a data holder owns. A handle given to RAdd must not be in it: two
// holders of one handle would free it twice. Holders are made and dropped under the
// resource lock, except where the manager destroys a detached object, so the set keeps a
// lock of its own.
struct OwnedHandles {
  std::mutex lock;
  std::unordered_set<DSHandle> handles;
};

OwnedHandles& Owned() {
  // Allocated once and never freed, so the set stays usable during static destruction.
  static OwnedHandles* owned = new OwnedHandles;
  return *owned;
}

void Own(DSHandle h) {
  // Null handles are never recorded.
  if (!h) return;
  std::lock_guard<std::mutex> guard(Owned().lock);
  Owned().handles.insert(h);
}

void Disown(DSHandle h) {
  if (!h) return;
  std::lock_guard<std::mutex> guard(Owned().lock);
  Owned().handles.erase(h);
}

}  // namespace

// A resource's own reference entry, looked up under the resource lock, which it holds for
// as long as it lives.
struct DKResource::OwnEntry {
  // The lock is taken in the initializer, before EntryOf runs, and held for the scope. A detached
  // resource, whose file_ is null, gets kResNotFoundErr.
  explicit OwnEntry(DKResource* resource) : lock(ResourceLock()) {
    err = resource->file_ ? resource->file_->EntryOf(resource, &type, &entry) : kResNotFoundErr;
  }
  ThMutexLock lock;
  MgErr err;
  uint32 type = 0;
  uint32 entry = 0;
};

bool IsResourceHandle(DSHandle h) {
  if (!h) return false;
  std::lock_guard<std::mutex> guard(Owned().lock);
  return Owned().handles.count(h) != 0;
}

DSHandleResource::DSHandleResource(DSHandle h) : h_(h) { Own(h); }

DSHandleResource::~DSHandleResource() {
  // The handle leaves the set before it is freed, so the set never lists a freed handle.
  Disown(h_);
  DSDisposeHandle(h_);
}

void DSHandleResource::Forget() {
  Disown(h_);
  h_ = nullptr;
}

uint32 DSHandleResource::Size() { return h_ ? DSHandleByteSize(h_) : 0; }

uint8* DSHandleResource::Data() { return h_ ? *h_ : nullptr; }

MgErr DSHandleResource::Replace(DSHandle h) {
  // The old handle is dropped from the set but not freed; the caller keeps it.
  Disown(h_);
  h_ = h;
  Own(h_);
  return kNoErr;
}

MappedResource::~MappedResource() {
  Disown(h_);
  DSDisposeHandle(h_);
}

void MappedResource::Forget() {
  Disown(h_);
  data_ = nullptr;
  length_ = 0;
  h_ = nullptr;
}

DSHandle MappedResource::Handle() {
  // The copy is made on first request. When the allocation fails, null is returned and the next
  // call tries again. After Forget both pointers are null, so no copy is made.
  if (!h_ && data_) {
    h_ = DSNewHandle(length_);
    if (h_) {
      MoveBlock(data_, *h_, length_);
      Own(h_);
    }
  }
  return h_;
}

DKResource::~DKResource() {
  // Deleting the holder frees any handle it still owns.
  delete data_;
  ResourceManagerForget(this);
}

MgErr DKResource::Release() {
  if (!file_) {
    DK_DEBUG(kDbgSevWarn) << "Releasing a non-resource";
    return kResNotFoundErr;
  }
  DKResFile* file = file_;
  {
    const OwnEntry own(this);
    if (own.err) {
      DK_DEBUG(kDbgSevWarn) << "Releasing a non-resource";
      return own.err;
    }
    const uint32 entry = own.entry;
    // A changed resource refuses release with kArgErr and keeps its object.
    if (file->Get32(entry + offsetof(dk::rsrc::RsrcRefEntry, attributes)) & dk::rsrc::kResChanged) {
      DK_DEBUG(kDbgSevError) << "!!! Tried to release a changed resource";
      return kArgErr;
    }
    file->Put32(entry + offsetof(dk::rsrc::RsrcRefEntry, object), 0);
    file->DropToken(token_);
    file->cache_.Clear();
  }
  // The deletion runs after the block, once OwnEntry has released the resource lock.
  delete this;
  return kNoErr;
}

MgErr DKResource::Changed() {
  const OwnEntry own(this);
  if (own.err) return own.err;
  const uint32 entry = own.entry;
  if (file_->IsReadOnly()) return kPermErr;
  const uint32 at = entry + offsetof(dk::rsrc::RsrcRefEntry, attributes);
  file_->Put32(at, file_->Get32(at) | dk::rsrc::kResChanged);
  file_->MarkMapChanged();
  return kNoErr;
}

MgErr DKResource::Detach() {
  const OwnEntry own(this);
  if (own.err) return own.err;
  const uint32 entry = own.entry;
  // Detaching a changed resource fails with kResNotFoundErr and leaves it attached.
  if (file_->Get32(entry + offsetof(dk::rsrc::RsrcRefEntry, attributes)) & dk::rsrc::kResChanged) {
    DK_DEBUG(kDbgSevError) << "!!! Tried to detach a changed resource";
    return kResNotFoundErr;
  }
  file_->Put32(entry + offsetof(dk::rsrc::RsrcRefEntry, object), 0);
  file_->DropToken(token_);
  if (data_) data_->Forget();
  file_->cache_.Clear();
  // With file_ null, every later OwnEntry fails and the getters return null or 0.
  file_ = nullptr;
  return kNoErr;
}

MgErr DKResource::SetAttrs(uint32 attributes) {
  const OwnEntry own(this);
  if (own.err) return own.err;
  const uint32 entry = own.entry;
  if (file_->IsReadOnly()) return kPermErr;
  const uint32 at = entry + offsetof(dk::rsrc::RsrcRefEntry, attributes);
  // The caller can set kResChanged but never clear it. For example, stored 0x0A with attributes
  // 0x00 gives 0x02.
  file_->Put32(at, attributes | (file_->Get32(at) & dk::rsrc::kResChanged));
  file_->MarkMapChanged();
  return kNoErr;
}

MgErr DKResource::GetSize(int32* size) {
  if (!size) return kArgErr;
  *size = -1;
  const OwnEntry own(this);
  if (own.err) return own.err;
  *size = data_ ? int32(data_->Size()) : 0;
  return kNoErr;
}

MgErr DKResource::GetInfo(int32* id, uint32* type, PStr name) {
  const OwnEntry own(this);
  if (own.err) return own.err;
  const uint32 entry = own.entry;
  // The id is the entry's first word.
  if (id) *id = int32(file_->Get32(entry));
  if (type) *type = own.type;
  if (name) {
    const int32 nameOffset = int32(file_->Get32(entry + offsetof(dk::rsrc::RsrcRefEntry, nameOffset)));
    // A nameOffset of -1 yields the empty Pascal string. Otherwise the length byte and that many
    // characters are copied, so name must hold up to 256 bytes.
    if (nameOffset == -1) {
      name[0] = 0;
    } else {
      const uint8* stored = file_->Map() + file_->NameListOffset() + nameOffset;
      MoveBlock(stored, name, 1 + stored[0]);
    }
  }
  return kNoErr;
}

MgErr DKResource::GetAttrs(uint32* attributes) {
  if (!attributes) return kArgErr;
  const OwnEntry own(this);
  if (own.err) return own.err;
  const uint32 entry = own.entry;
  *attributes = file_->Get32(entry + offsetof(dk::rsrc::RsrcRefEntry, attributes));
  return kNoErr;
}

DSHandle DKResource::GetHandle() { return file_ && data_ ? data_->Handle() : nullptr; }

uint32 DKResource::Size() { return file_ && data_ ? data_->Size() : 0; }

uint8* DKResource::DataPtr() { return file_ && data_ ? data_->Data() : nullptr; }

bool DKResource::OwnsHandle(DSHandle h) { return file_ && data_ && data_->Owns(h); }

MgErr DKResource::ForgetData() {
  const OwnEntry own(this);
  if (own.err) return own.err;
  // The reference entry stays; only the bytes are dropped.
  if (data_) data_->Forget();
  file_->cache_.Clear();
  return kNoErr;
}

MgErr NULLResource::Release() {
  DK_DEBUG(kDbgSevWarn) << "Releasing a non-resource";
  return kResNotFoundErr;
}
