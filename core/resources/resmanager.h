// The resource manager: refnums of open resource files and the R* functions over them.
#pragma once

#include <memory>

#include "base/dktypes.h"
#include "paths/pathref.h"
#include "resources/resfile.h"
#include "resources/resio.h"

// The record behind a refnum: kind 1 is an open DKResFile, the only kind made.
struct ResClassStorage {
  int32 kind;
  void* object;
};
constexpr int32 kResClassFile = 1;

using ResRefnum = uint32;

// Opens the container in `io` and gives it a refnum. The type and creator outs, when given,
// are set to 0 first and to the header's values on success. On failure nothing is registered
// and the refnum out is not written; a file that opened but could not be registered is
// closed again and 2 returned.
// Opens a container file: permission 0 read and write, 1 read only (others: 1).
MgErr ROpenFile(Path path, int32 permission, ResRefnum* refnum, uint32* fileType, uint32* creator);
// Creates a file holding the empty container (replacing an existing one when `replace` is
// set, else failing when one exists) and closes it.
MgErr RCreateFile(Path path, int32 replace, uint32 creator, uint32 fileType, int32 mode);
MgErr ROpenResIO(std::unique_ptr<ResIO> io, ResRefnum* refnum, uint32* fileType, uint32* creator);
MgErr RCloseFile(ResRefnum refnum);
MgErr RAdd(DSHandle h, ResRefnum refnum, uint32 type, int32 id, ConstPStr name);
MgErr RCount(ResRefnum refnum, uint32 type, int32* count);
MgErr RCountTypes(ResRefnum refnum, int32* count);
MgErr RGetInd(ResRefnum refnum, uint32 type, int32 index, DSHandle* h);
MgErr RGetIndType(ResRefnum refnum, uint32* type, int32 index);
MgErr RGetNamed(ResRefnum refnum, uint32 type, ConstPStr name, DSHandle* h);
MgErr RGetInfo(DSHandle h, int32* id, uint32* type, PStr name);
MgErr RGetAttrs(DSHandle h, uint32* attributes);
MgErr RSetAttrs(DSHandle h, uint32 attributes);
MgErr RChanged(DSHandle h);
MgErr RDetach(DSHandle h);
MgErr RRemove(DSHandle h, ResRefnum refnum);

// The file behind a refnum, or the shared NULLResFile.
ResFile* RefnumToResFile(ResRefnum refnum);
// The resource that holds `h` in some open file, or the shared NULLResource.
Resource* HandleToResource(DSHandle h);

// Drops a resource that is being destroyed from the handle cache.
void ResourceManagerForget(Resource* resource);

// The handle cache's counts, for tests.
struct ResHandleCacheStats {
  uint32 lookups;
  uint32 hits;
};
ResHandleCacheStats ResourceHandleCacheStats();

// ResourceManagerService's Start and Stop.
MgErr StartResourceManager();
void StopResourceManager();
