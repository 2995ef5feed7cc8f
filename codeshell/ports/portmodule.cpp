// A port module: with DK_PORT_OUTPUT 0 the input module, which reads a byte or a word from an
// x86 I/O port; with 1 the output module, which writes one.
#include "ports/portrun.h"
#include "shell/dksbheader.h"

namespace dk::codeshell {
namespace {

PortModule gPort(SystemPortInstructions());

MgErr InitRoutine(void*) { return gPort.Init(); }
MgErr RunRoutine(uint16* port, uint8* mode, uint16* value) {
  return DK_PORT_OUTPUT ? gPort.Write(port, mode, value) : gPort.Read(port, mode, value);
}

const DKSBRoutineTable gTable =
    RoutineTable(Slot(&EmptyRoutine), Slot(&EmptyRoutine), Slot(&RunRoutine), Slot(&InitRoutine));
DKSBHeader gHeader = EmptyHeader();

}  // namespace
}  // namespace dk::codeshell

dk::codeshell::DKSBHeader* GetDKSBHeader() { return PublishHeader(dk::codeshell::gHeader, dk::codeshell::gTable); }
