// Gridedit's host binding.
#include "gridedit/hostmodule.h"

namespace dk::gridedit {

kv::hbq::dk::HostBinding& HostModule() {
  static kv::hbq::dk::HostBinding binding(kv::hbq::dk::HostLookup::kMainOrEitherEngine);
  return binding;
}

}  // namespace dk::gridedit
