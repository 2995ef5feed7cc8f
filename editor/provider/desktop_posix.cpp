// Window-system calls without a window system: clipboard format ids from a process-wide table
// (from 0xC000, as registered formats are numbered), no key down, no icons, and the language
// of the locale named by the environment.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "provider/desktop.h"

namespace pz {

namespace {

std::uint16_t RegisterFormat(const char* name) {
  static std::mutex lock;
  static std::map<std::string, std::uint16_t> formats;
  std::lock_guard<std::mutex> hold(lock);
  auto [it, added] =
      formats.try_emplace(name, static_cast<std::uint16_t>(0xC000 + formats.size()));
  return it->second;
}

bool KeyDown(int) { return false; }

HICON QuestionIcon() { return nullptr; }

// The primary language ids of the locales the framework tells apart; others are English.
std::uint16_t PrimaryLanguage() {
  const char* locale = std::getenv("LC_ALL");
  if (!locale || !*locale) locale = std::getenv("LC_MESSAGES");
  if (!locale || !*locale) locale = std::getenv("LANG");
  if (!locale) return 0x09;
  static const struct {
    const char* prefix;
    std::uint16_t language;
  } kLanguages[] = {{"zh", 0x04}, {"de", 0x07}, {"fr", 0x0C}, {"ja", 0x11}, {"ko", 0x12}};
  for (const auto& entry : kLanguages) {
    if (std::strncmp(locale, entry.prefix, 2) == 0) return entry.language;
  }
  return 0x09;
}

}  // namespace

const DesktopCalls& SystemDesktopCalls() {
  static const DesktopCalls calls{&RegisterFormat, &KeyDown, &QuestionIcon, &PrimaryLanguage};
  return calls;
}

}  // namespace pz
