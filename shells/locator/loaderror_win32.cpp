// The load-failure messages with FormatMessageA and the engine's version resource.
#include <windows.h>

#include <atomic>
#include <cstring>

#include "locator/loaderror.h"
#include "locator/messagetables.h"

namespace dk::shells {
namespace {

// Written into the version text before any lookup, so every early return from EngineVersionText
// leaves this quoted word (quotes included) in place.
constexpr char kUnknownVersion[] = "\"unknown\"";
// Two translation blocks of the version resource, tried in order; the first that yields a value is
// used and the rest are skipped.
constexpr const char* kProductVersionKeys[] = {
    "\\StringFileInfo\\040904e4\\ProductVersion",
    "\\StringFileInfo\\040904b0\\ProductVersion",
};

// The default reporter; SetMessageReporter swaps it out, and the swapped-out pointer is handed
// back to the caller.
void ShowBox(const char* text, const char* caption, std::uint32_t style) {
  MessageBoxA(nullptr, text, caption, style);
}

// Atomic so that SetMessageReporter's exchange and showEngineLoadError's load need no lock when
// they run at once.
std::atomic<MessageReporter> gReporter{&ShowBox};

// The module's file name without its folder and without the extension at its last dot.
void OwnName(ModuleHandle module, char* out) {
  char path[kPathChars];
  // GetModuleFileNameA returns the full buffer size when it cuts the path, so the next line clamps
  // the terminator to the last slot instead of writing past the buffer.
  DWORD n = GetModuleFileNameA(static_cast<HMODULE>(module), path, kPathChars);
  path[n < static_cast<DWORD>(kPathChars) ? n : kPathChars - 1] = '\0';
  const char* slash = std::strrchr(path, '\\');
  std::strcpy(out, slash ? slash + 1 : path);
  // The dot is searched only after the folder is dropped, so dots in folder names are ignored; for
  // example, "Tool.beta.dll" gives "Tool.beta".
  if (char* dot = std::strrchr(out, '.')) *dot = '\0';
}

// The engine's ProductVersion, at most kVersionTextChars characters, else the quoted unknown.
void EngineVersionText(const char* enginePath, char* out) {
  std::strcpy(out, kUnknownVersion);
  DWORD ignored = 0;
  // Size 0 means the file has no version resource or cannot be read, and the quoted unknown stays.
  DWORD size = GetFileVersionInfoSizeA(enginePath, &ignored);
  if (size == 0) return;
  // The block is freed at the end of the function on both paths, found or not.
  void* block = VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  if (!block) return;
  if (GetFileVersionInfoA(enginePath, 0, size, block)) {
    for (const char* key : kProductVersionKeys) {
      void* value = nullptr;
      UINT length = 0;
      if (VerQueryValueA(block, key, &value, &length) && value) {
        // Caps the copy at kVersionTextChars (19) and, when VerQueryValueA reports a length, at
        // that length too, so out always has room for the terminator; a 25-character version keeps
        // its first 19 characters.
        size_t n = strnlen(static_cast<const char*>(value), kVersionTextChars);
        if (length > 0 && n > length) n = length;
        std::memcpy(out, value, n);
        out[n] = '\0';
        break;
      }
    }
  }
  VirtualFree(block, 0, MEM_RELEASE);
}

void Format(const char* pattern, const DWORD_PTR* inserts, char* out) {
  // The size passed is one less than kMessageChars so that out[n] below stays inside the buffer; a
  // failed call returns 0 and leaves an empty text.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, pattern, 0, 0,
                           out, kMessageChars - 1, reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(inserts)));
  out[n] = '\0';
}

}  // namespace

// Uses the user's default locale, not a caller's one as buildEngineLoadError does.
std::int32_t localizedMessage(std::int32_t number, char* textOut) {
  const char* pattern = MessageTemplate(GetUserDefaultLCID(), number);
  if (!pattern) {
    textOut[0] = '\0';
    return 0;
  }
  std::strcpy(textOut, pattern);
  return static_cast<std::int32_t>(std::strlen(textOut));
}

void buildEngineLoadError(const ShellConstants& shell, std::uint32_t localeId, std::int32_t number,
                          ModuleHandle ownModule, ModuleHandle engineModule, const char* pathTried,
                          std::int32_t error, char* textOut) {
  char ownName[kPathChars];
  OwnName(ownModule, ownName);

  // Zero-filled, so the strncpy below, which stops at kPathChars - 1, still leaves a terminator.
  char pathShown[kPathChars] = "";
  // Sized for either a 19-character version plus terminator or the quoted unknown.
  char versionText[kVersionTextChars + sizeof kUnknownVersion] = "";
  std::strcpy(versionText, kUnknownVersion);
  // A loaded engine wins: its own file path and version are shown, and pathTried is ignored;
  // otherwise pathTried is shown exactly as given, without being resolved.
  if (engineModule) {
    DWORD n = GetModuleFileNameA(static_cast<HMODULE>(engineModule), pathShown, kPathChars);
    pathShown[n < static_cast<DWORD>(kPathChars) ? n : kPathChars - 1] = '\0';
    EngineVersionText(pathShown, versionText);
  } else if (pathTried) {
    std::strncpy(pathShown, pathTried, kPathChars - 1);
  }

  char message1[kMessageChars];
  // Message 1 takes the own name twice (%1 and %3) and the shell's message1Version (%2); every
  // message from 2 to 4 then takes the finished message 1 as its last insert.
  const DWORD_PTR first[] = {reinterpret_cast<DWORD_PTR>(ownName),
                             reinterpret_cast<DWORD_PTR>(shell.message1Version),
                             reinterpret_cast<DWORD_PTR>(ownName)};
  Format(MessageTemplate(localeId, 1), first, message1);

  DWORD_PTR inserts[4] = {};
  switch (number) {
    case 2:
      inserts[0] = reinterpret_cast<DWORD_PTR>(message1);
      break;
    case 3:
      // Widened through LONG_PTR so that a negative code keeps its sign for %1!d!; -5 shows as
      // "-5".
      inserts[0] = static_cast<DWORD_PTR>(static_cast<LONG_PTR>(error));
      inserts[1] = reinterpret_cast<DWORD_PTR>(pathShown);
      inserts[2] = reinterpret_cast<DWORD_PTR>(message1);
      break;
    case 4:
      inserts[0] = reinterpret_cast<DWORD_PTR>(versionText);
      inserts[1] = reinterpret_cast<DWORD_PTR>(pathShown);
      inserts[2] = reinterpret_cast<DWORD_PTR>(ownName);
      inserts[3] = reinterpret_cast<DWORD_PTR>(message1);
      break;
    // This includes number 1, which is only ever used as a part of the other messages.
    default:
      textOut[0] = '\0';
      return;
  }
  Format(MessageTemplate(localeId, number), inserts, textOut);
}

void showEngineLoadError(const ShellConstants& shell, std::int32_t number, ModuleHandle ownModule,
                         ModuleHandle engineModule, const char* pathTried, std::int32_t error) {
  char text[kMessageChars];
  buildEngineLoadError(shell, GetUserDefaultLCID(), number, ownModule, engineModule, pathTried, error, text);
  // Called after the text is built and right before the reporter, and only when the shell supplies
  // it.
  if (shell.initCommonControls) shell.initCommonControls();
  gReporter.load()(text, kMessageCaption, kMessageStyle);
}

void showLoadFailure(const ShellConstants& shell, ModuleHandle ownModule, ModuleHandle engineModule,
                     const char* pathTried, std::int32_t error) {
  // 1157 and 126 both mean that something could not be found, so they give message 2; any other
  // code, such as 193, gives message 3 with the code and the path.
  std::int32_t number = error == kErrorDllNotFound || error == kErrorModNotFound ? 2 : 3;
  showEngineLoadError(shell, number, ownModule, engineModule, pathTried, error);
}

// Returns the reporter in place before the call, so a caller can put it back afterwards.
MessageReporter SetMessageReporter(MessageReporter reporter) { return gReporter.exchange(reporter); }

}  // namespace dk::shells
