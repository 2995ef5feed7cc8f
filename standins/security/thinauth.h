// The security client library kvdm_client_thinauth as Tagbind meets it: the library interface
// that its entry hands out for version 1002, credentials objects and the source of the
// default credentials. The stand-in implements this header and Tagbind calls it; it is the one
// definition of these interfaces.
//
// Positions of the operations, chosen here: each interface begins with IRefCounted's AddRef
// and Release, then
//   ICredentials:      3 Load
//   ICredentialSource: 3 GetCredentials
//   ILibraryB:         3 NewCredentials, 4 GetDefaultSource
// Failures are the foundation's exceptions, which cross between the modules.
//
// The login text that Load takes: "user:" followed by the user's name and, optionally, ";" and
// a ticket; the empty text stands for the anonymous user.
#pragma once

#include <cstdint>

#include "coretypes/refcounted.h"

namespace kv::security::domain::client::thinauth {

// The version of ILibraryB that Tagbind asks for.
inline constexpr std::int32_t kLibraryVersion = 1002;

class ICredentials : public kv::hbq::RefCountedInterface<ICredentials> {
 public:
  // Replaces what the object holds with the credentials in the bytes [first, end) and moves
  // first past what it read. Bytes that are not usable raise DeserializationError and leave
  // the object as it was.
  virtual void Load(const char*& first, const char* end) = 0;

 protected:
  ~ICredentials() = default;
};

class ICredentialSource : public kv::hbq::RefCountedInterface<ICredentialSource> {
 public:
  // *out = one reference to the credentials this source gives.
  virtual void GetCredentials(ICredentials** out) = 0;

 protected:
  ~ICredentialSource() = default;
};

class ILibraryB : public kv::hbq::RefCountedInterface<ILibraryB> {
 public:
  // *out = one reference to a new, empty credentials object.
  virtual void NewCredentials(ICredentials** out) = 0;
  // *out = one reference to the source of the default credentials; flags 0.
  virtual void GetDefaultSource(ICredentialSource** out, std::int32_t flags) = 0;

 protected:
  ~ILibraryB() = default;
};

// The library's entry, "_GetInterface@4" on Windows and "GetInterface" elsewhere: one
// reference to an object that converts to the interface of that version (by its type
// information), or null when the version is not served. It may raise WrongLibraryVersion.
using GetInterfaceFn = kv::hbq::IRefCounted* DK_STDCALL(std::int32_t version);

}  // namespace kv::security::domain::client::thinauth
