// Finding and loading the run-time engine of one version: the ini file beside the program,
// the program's folder, the engine's registry key and the program-files folder, in that order.
// Only absolute folders are ever tried, so the current directory is never searched.
#pragma once

#include <cstdint>

namespace dk::shells {

using ModuleHandle = void*;

// Every path, ini and registry value is held in a buffer of this many characters.
inline constexpr std::int32_t kPathChars = 260;
inline constexpr std::int32_t kErrorDllNotFound = 1157;
inline constexpr std::int32_t kErrorModNotFound = 126;
// The engine's name as the shells pass it, ready to be appended to a folder.
inline constexpr char kEngineLibrary[] = "\\dkrt.dll";

// 0 with pathOut (kPathChars) = the engine's full path, or 1157 with pathOut = the bare name.
std::int32_t findRuntimeEngine(const char* libraryName, char* pathOut, const char* engineVersion);
// The same search for the program at programPath; none skips the ini file and the program's
// folder, as when the program's path cannot be read.
std::int32_t findRuntimeEngineFor(const char* programPath, const char* libraryName, char* pathOut,
                                  const char* engineVersion);
// The search, then the engine loaded with its own folder first for its dependencies: 0, 1157
// (no output written), or the load's Windows error with *moduleOut none.
std::int32_t loadRuntimeEngine(const char* libraryName, ModuleHandle* moduleOut, char* pathOut,
                               const char* engineVersion);
// Appends the name to the folder (a buffer of kPathChars) in place and answers whether that
// file exists and is no directory; false for an empty or relative folder, or when the name
// does not fit.
bool folderHasLibrary(char* folder, const char* libraryName);

}  // namespace dk::shells
