// The processor's I/O port instructions, and whether this system lets a program use them.
#pragma once

#include "base/dktypes.h"

namespace dk::codeshell {

// True where user programs cannot reach the ports: Windows of the NT family, and every
// system without Windows' older family.
bool PortAccessDenied();

uint16 PortRead(uint16 port, bool wide);
void PortWrite(uint16 port, bool wide, uint16 value);

}  // namespace dk::codeshell
