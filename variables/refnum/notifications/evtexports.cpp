// The EVT_ exports: argument checks, the registry calls, and the mapping of each export's
// exceptions to codes.
#include "notifications/evtexports.h"

#include <exception>

#include "binding/hoststrings.h"
#include "exceptions/exceptions.h"
#include "exceptions/report.h"
#include "notifications/diagramevents.h"
#include "orbelclient/lcexception.h"
#include "references/tagrefnum.h"
#include "references/urlcompletion.h"

namespace kv::dkhbq::refnum {
namespace {

namespace ex = kv::hbq::exception;
using kv::hbq::RefPtr;

using ex::kStdFailure;
constexpr const char* kUnit = "Exports";

// Runs work; the exceptions an export expects give their codes silently (InvalidArgument
// keeps its own; NotFound, an event reference never enabled, gives InvalidArgument's), all
// others are reported with the export's line.
template <class Work>
int32_t Guarded(bool expectsNotFound, bool expectsInvalidArgument, uint32_t line, Work work) {
  try {
    return work();
  } catch (const ex::NotFound& e) {
    if (expectsNotFound) return ex::kInvalidArgumentCode;
    return ex::ReportUnexpectedException(e, kUnit, line);
  } catch (const ex::InvalidArgument& e) {
    if (expectsInvalidArgument) return e.code();
    return ex::ReportUnexpectedException(e, kUnit, line);
  } catch (const ex::Exception& e) {
    return ex::ReportUnexpectedException(e, kUnit, line);
  } catch (const std::exception& e) {
    return ex::ReportUnexpectedStdException(e, kUnit, line);
  } catch (...) {
    return kStdFailure;
  }
}

// A host array's count; a null handle counts as empty.
template <class Array>
int32_t CountOf(Array** handle) {
  return handle && *handle ? (*handle)->count : 0;
}

}  // namespace
}  // namespace kv::dkhbq::refnum

using namespace kv::dkhbq::refnum;
namespace ex = kv::hbq::exception;

extern "C" {

int32_t EVT_EnableValueChangeNotifications(uint32_t* eventRef) {
  if (!eventRef || *eventRef == 0) return ex::kInvalidArgumentCode;
  return Guarded(false, false, 34, [&] {
    TheDiagramEvents().Enable(*eventRef);
    return 0;
  });
}

int32_t EVT_RequestValueChangeNotifications(uint32_t* eventRef, void* context,
                                            EVTStringArrayHandle urls, EVTIdArrayHandle ids,
                                            uint32_t mode) {
  if (!eventRef || *eventRef == 0) return ex::kInvalidArgumentCode;
  return Guarded(true, true, 61, [&] {
    int32_t count = CountOf(urls);
    if (count <= 0) return 0;
    if (CountOf(ids) != count) throw ex::ThrownFrom(ex::InvalidArgument(), "DiagramEvents", 133);
    // Declared before the lock: a manager disabled meanwhile is let go outside it.
    RefPtr<ValueChangeEventManager> manager;
    kv::hbq::ScopedLock guard(GetDiagramEventsLock());
    manager = TheDiagramEvents().Find(*eventRef);
    for (int32_t i = 0; i < count; ++i) {
      WString machine;
      OrbelURL url;
      WString text = kv::hbq::dk::WideStringFromLStr((*urls)->elements[i]);
      if (ResolvePotentialURL(text, machine, url, context, false) != 0) continue;
      try {
        manager->Subscribe((*ids)->elements[i], MachineFormURL(machine, url), mode);
      } catch (const kv::dkhbq::orbelclient::LCException&) {
      }
    }
    return 0;
  });
}

int32_t EVT_CancelValueChangeNotifications(uint32_t* eventRef, EVTIdArrayHandle ids) {
  if (!eventRef || *eventRef == 0) return ex::kInvalidArgumentCode;
  return Guarded(true, false, 81, [&] {
    int32_t count = CountOf(ids);
    if (count <= 0) return 0;
    RefPtr<ValueChangeEventManager> manager;
    kv::hbq::ScopedLock guard(GetDiagramEventsLock());
    manager = TheDiagramEvents().Find(*eventRef);
    for (int32_t i = 0; i < count; ++i) manager->Unsubscribe((*ids)->elements[i]);
    return 0;
  });
}

int32_t EVT_DisableValueChangeNotifications(uint32_t* eventRef) {
  if (!eventRef || *eventRef == 0) return ex::kInvalidArgumentCode;
  return Guarded(false, false, 96, [&] {
    TheDiagramEvents().Disable(*eventRef);
    return 0;
  });
}

}  // extern "C"
