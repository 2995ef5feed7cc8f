// The port modules' run and init routines over replaceable port instructions.
#pragma once

#include "base/dktypes.h"

namespace dk::codeshell {

struct PortInstructions {
  bool (*denied)();
  uint16 (*read)(uint16 port, bool wide);
  void (*write)(uint16 port, bool wide, uint16 value);
};

// The system's check and instructions.
const PortInstructions& SystemPortInstructions();

// Bit 0 of the mode byte selects 16-bit access.
inline constexpr uint8 kWideAccess = 1;

class PortModule {
 public:
  explicit constexpr PortModule(const PortInstructions& instructions) : instructions_(&instructions) {}
  // Records whether the system denies port access.
  MgErr Init();
  // Reads the port into *value (an 8-bit read zero-extended), or writes *value's 16 bits or
  // low byte to it; 53 where the system denies access. Before Init the system is asked then.
  MgErr Read(const uint16* port, const uint8* mode, uint16* value);
  MgErr Write(const uint16* port, const uint8* mode, const uint16* value);

 private:
  bool Denied();

  const PortInstructions* instructions_;
  int8 denied_ = -1;  // unknown until asked
};

}  // namespace dk::codeshell
