// What the stand-in engine's DLLWinMain asks of the platform about the program it runs in.
#pragma once

#include <cstdint>

namespace dkrt {

// Slot i of the engine's table holds kTableMark + i.
inline constexpr std::uintptr_t kTableMark = 0x5A000000u;

// The main program's exported DKRTTable, or none.
const std::uintptr_t* MainProgramTable();
// The main program's instance handle.
void* MainProgramInstance();

}  // namespace dkrt
