// Registration with the host's cleanup of the calling program: the request that the host's
// cleanup procedure carries out, and the registration that holds it.
#pragma once

#include <cstdint>

#include "coretypes/criticalsection.h"
#include "osdep/dll.h"

namespace kv::dkhbq::cleanup {

// What the host's cleanup of the calling program asks of its owner.
class CleanRequest {
 public:
  virtual ~CleanRequest() = default;
  virtual void CleanUp() = 0;
  // A reference that keeps the request alive through one clean-up, taken while the request is
  // registered (its owner then holds a reference of its own), and its release.
  virtual void RetainForCleanUp() = 0;
  virtual void ReleaseAfterCleanUp() = 0;
};

// One registration of a cleanup procedure with the host; the procedure's data is this object.
class Cleanup : public kv::hbq::osdep::dll {
 public:
  Cleanup() = default;
  Cleanup(const Cleanup&) = delete;
  Cleanup& operator=(const Cleanup&) = delete;
  ~Cleanup() override;

  // Stores request and installs the procedure with mode (RTSetCleanupProc; result ignored).
  void Register(CleanRequest* request, std::int32_t mode);
  // Clears the request and removes the procedure; a procedure called afterwards finds nothing
  // to clean up. Does nothing when no request is registered.
  void Unregister();

  // The host's cleanup procedure: cleans up the registered request, holding a reference on it
  // for the call, outside this object's lock. Answers 0.
  static std::int32_t Procedure(void* data);

 private:
  kv::hbq::CriticalSection lock_;
  CleanRequest* request_ = nullptr;
};

}  // namespace kv::dkhbq::cleanup
