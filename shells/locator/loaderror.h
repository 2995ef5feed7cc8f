// The load-failure messages: each shell's constants, the template of the user's language, the
// message built with its inserts, and the one replaceable reporter that shows it.
#pragma once

#include <cstdint>

#include "locator/enginelocator.h"

namespace dk::shells {

struct ShellConstants {
  const char* engineVersion;    // registry key and folder name
  const char* message1Version;  // the version message 1 names
  void (*initCommonControls)();
};

inline constexpr std::int32_t kMessageChars = 2048;
inline constexpr char kMessageCaption[] = "Dravik";
inline constexpr std::uint32_t kMessageStyle = 0x10;  // error icon, OK button
// How many characters of an engine's ProductVersion a message names.
inline constexpr std::int32_t kVersionTextChars = 19;

// Copies template number 1 to 4 of the user's language into textOut (kMessageChars) and
// answers its length; 0 with an empty text for another number.
std::int32_t localizedMessage(std::int32_t number, char* textOut);

// Builds message 2, 3 or 4 of the locale's language into textOut (kMessageChars) with own
// module's name, the engine's version text and path, or the path tried.
void buildEngineLoadError(const ShellConstants& shell, std::uint32_t localeId, std::int32_t number,
                          ModuleHandle ownModule, ModuleHandle engineModule, const char* pathTried,
                          std::int32_t error, char* textOut);

// Builds the message in the user's language and reports it; returns when the user closed it.
void showEngineLoadError(const ShellConstants& shell, std::int32_t number, ModuleHandle ownModule,
                         ModuleHandle engineModule, const char* pathTried, std::int32_t error);

// A failed load's message: 2 for no engine found (1157) or a missing dependency (126), else 3.
void showLoadFailure(const ShellConstants& shell, ModuleHandle ownModule, ModuleHandle engineModule,
                     const char* pathTried, std::int32_t error);

// The reporter shows a message box on Windows; a test puts its own in place.
using MessageReporter = void (*)(const char* text, const char* caption, std::uint32_t style);
MessageReporter SetMessageReporter(MessageReporter reporter);

}  // namespace dk::shells
