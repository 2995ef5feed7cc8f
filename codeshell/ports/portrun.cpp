// The port modules' routines.
#include "ports/portrun.h"

#include "ports/portio.h"

namespace dk::codeshell {

const PortInstructions& SystemPortInstructions() {
  static constexpr PortInstructions kSystem{&PortAccessDenied, &PortRead, &PortWrite};
  return kSystem;
}

MgErr PortModule::Init() {
  denied_ = instructions_->denied() ? 1 : 0;
  return kNoErr;
}

// A run before Init asks the system instead of trying an instruction the system may forbid.
bool PortModule::Denied() {
  if (denied_ < 0) Init();
  return denied_ != 0;
}

MgErr PortModule::Read(const uint16* port, const uint8* mode, uint16* value) {
  if (Denied()) return kNotSupportedErr;
  const bool wide = (*mode & kWideAccess) != 0;
  const uint16 read = instructions_->read(*port, wide);
  *value = wide ? read : static_cast<uint16>(read & 0xFF);
  return kNoErr;
}

MgErr PortModule::Write(const uint16* port, const uint8* mode, const uint16* value) {
  if (Denied()) return kNotSupportedErr;
  const bool wide = (*mode & kWideAccess) != 0;
  instructions_->write(*port, wide, wide ? *value : static_cast<uint16>(*value & 0xFF));
  return kNoErr;
}

}  // namespace dk::codeshell
