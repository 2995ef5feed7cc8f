// The run-time engine's entry points that the shells call, and the records they share with it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dk::shells {

// Slots of the engine's function table that runstub lends to the application's code.
inline constexpr std::size_t kDKRTTableSlots = 1731;

// A program's terminals as the engine lays them out: the value of terminal n behind value,
// and a word the shell clears before it sets the terminal as an input.
struct TerminalEntry {
  void* value;
  std::int32_t flags;
};

// The data space ReserveEPDS fills: word 0 is the engine's, word 1 the terminal table.
struct ReservedDataSpace {
  void* engineWord;
  TerminalEntry* terminals;
};

// The programs a built library exports, handed to InitDKClient.
struct ExportedVIList {
  std::int32_t count;
  const char** names;
  std::int32_t reserved;
};

using EngineClient = void*;

extern "C" {
using DLLWinMainFn = std::int32_t(void* instance, const char* commandLine);
using InitDKClientFn = std::int32_t(EngineClient* client, std::int32_t mode, ExportedVIList* list);
using UninitDKClientFn = std::int32_t(EngineClient client);
using WaitDKDLLReadyFn = std::int32_t(EngineClient client, char* text, std::int32_t length);
using ReserveEPDSFn = std::int32_t(std::int32_t program, EngineClient client,
                                   ReservedDataSpace* space);
using CallVIFromDllFn = std::int32_t(std::int32_t program, EngineClient client,
                                     ReservedDataSpace* space);
using ReleaseEPDSFn = std::int32_t(std::int32_t program, EngineClient client,
                                   ReservedDataSpace* space);
using ReleaseThreadECFn = void();
}

#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(TerminalEntry) == 8 && offsetof(TerminalEntry, flags) == 4);
static_assert(sizeof(ReservedDataSpace) == 8 && offsetof(ReservedDataSpace, terminals) == 4);
static_assert(sizeof(ExportedVIList) == 12 && offsetof(ExportedVIList, reserved) == 8);
#endif

}  // namespace dk::shells
