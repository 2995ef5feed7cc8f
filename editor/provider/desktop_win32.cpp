// Window-system calls on Windows.

#include "provider/desktop.h"

// The system headers come last: their result-code macros would hide our constants.
#include <windows.h>

namespace pz {

namespace {

std::uint16_t RegisterFormat(const char* name) {
  return static_cast<std::uint16_t>(RegisterClipboardFormatA(name));
}

bool KeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

HICON QuestionIcon() {
  return LoadImageA(nullptr, MAKEINTRESOURCEA(32514), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                    GetSystemMetrics(SM_CYSMICON), 0);
}

std::uint16_t PrimaryLanguage() { return GetUserDefaultLCID() & 0x3FF; }

}  // namespace

const DesktopCalls& SystemDesktopCalls() {
  static const DesktopCalls calls{&RegisterFormat, &KeyDown, &QuestionIcon, &PrimaryLanguage};
  return calls;
}

}  // namespace pz
