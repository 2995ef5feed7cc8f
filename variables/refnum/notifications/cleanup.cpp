// The cleanup registration: the procedure the host calls, and its installation and removal.
#include "notifications/cleanup.h"

#include <exception>

#include "binding/hostruntime.h"
#include "binding/tagbindhost.h"
#include "exceptions/report.h"

namespace kv::dkhbq::cleanup {

namespace tagbind = kv::hbq::dk::tagbind;
namespace host = kv::hbq::dk::host;
namespace ex = kv::hbq::exception;

Cleanup::~Cleanup() { Unregister(); }

void Cleanup::Register(CleanRequest* request, std::int32_t mode) {
  kv::hbq::ScopedLock guard(lock_);
  request_ = request;
  tagbind::RTSetCleanupProc(&Cleanup::Procedure, this, mode);
}

void Cleanup::Unregister() {
  kv::hbq::ScopedLock guard(lock_);
  if (!request_) return;
  request_ = nullptr;
  tagbind::RTSetCleanupProc(&Cleanup::Procedure, this, host::kCleanupRemove);
}

std::int32_t Cleanup::Procedure(void* data) {
  auto* self = static_cast<Cleanup*>(data);
  CleanRequest* request = nullptr;
  {
    kv::hbq::ScopedLock guard(self->lock_);
    // While registered the request's owner holds a reference, so it is alive to take another;
    // without this one, a clean-up racing with the owner's own release would call into a
    // destroyed request.
    request = self->request_;
    if (request) request->RetainForCleanUp();
  }
  if (!request) return 0;
  try {
    request->CleanUp();
  } catch (const ex::Exception& e) {
    ex::ReportUnexpectedException(e, "Cleanup", __LINE__);
  } catch (const std::exception& e) {
    ex::ReportUnexpectedStdException(e, "Cleanup", __LINE__);
  }
  // May destroy the request and with it this object.
  request->ReleaseAfterCleanUp();
  return 0;
}

}  // namespace kv::dkhbq::cleanup
