// The window-system services the framework uses: clipboard format ids, key state, the
// system's question-mark icon and the user's language. Replaceable so that tests can set
// the key state and the language.
#pragma once

#include <cstdint>

#include "provider/comtypes.h"

namespace pz {

inline constexpr std::uint16_t CF_TEXT = 1;
inline constexpr std::uint16_t CF_UNICODETEXT = 13;

struct DesktopCalls {
  // The id of a clipboard format registered by name; the same name always gives the same id.
  std::uint16_t (*registerClipboardFormat)(const char* name);
  // True while the virtual key is down.
  bool (*isKeyDown)(int virtualKey);
  // The system's question-mark icon at small-icon size; null where there is none.
  HICON (*questionIcon)();
  // The primary language of the user's default locale (its low 10 bits).
  std::uint16_t (*userPrimaryLanguage)();
};

const DesktopCalls& Desktop();
const DesktopCalls& SystemDesktopCalls();
// Installs calls and answers the previous set; change it only while no other thread uses it.
DesktopCalls SetDesktopCalls(const DesktopCalls& calls);

}  // namespace pz
