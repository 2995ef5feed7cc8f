// Port instructions on x86 Windows; only the older family lets a program run them.
#include <windows.h>

#include "ports/portio.h"

namespace dk::codeshell {

// The NT family keeps the highest bit of the version number clear.
bool PortAccessDenied() { return (GetVersion() & 0x80000000u) == 0; }

uint16 PortRead(uint16 port, bool wide) {
  if (wide) {
    uint16 value;
    __asm__ __volatile__("inw %1, %0" : "=a"(value) : "Nd"(port));
    return value;
  }
  uint8 value;
  __asm__ __volatile__("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void PortWrite(uint16 port, bool wide, uint16 value) {
  if (wide) {
    __asm__ __volatile__("outw %0, %1" : : "a"(value), "Nd"(port));
  } else {
    __asm__ __volatile__("outb %0, %1" : : "a"(static_cast<uint8>(value)), "Nd"(port));
  }
}

}  // namespace dk::codeshell
