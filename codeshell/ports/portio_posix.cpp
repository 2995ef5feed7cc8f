// Without Windows' older family no program reaches the ports: the modules answer "not
// supported" and never touch them.
#include "ports/portio.h"

namespace dk::codeshell {

bool PortAccessDenied() { return true; }
uint16 PortRead(uint16, bool) { return 0; }
void PortWrite(uint16, bool, uint16) {}

}  // namespace dk::codeshell
