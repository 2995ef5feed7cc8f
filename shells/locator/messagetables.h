// The load-failure message templates by language, and the language a locale id chooses.
#pragma once

#include <cstdint>

namespace dk::shells {

enum class MessageLanguage { kEnglish, kGerman, kFrench, kJapanese, kKorean, kChinese };
inline constexpr int kLanguageCount = 6;
inline constexpr int kMessageCount = 4;

// Templates 1 to 4 at [language][number - 1], in the language's ANSI code page, with the
// inserts of FormatMessage (%1 to %4, "%1!d!").
extern const char* const kMessageTemplates[kLanguageCount][kMessageCount];

// Chinese only for the People's Republic's sub-language; any language without a table gets
// the English one.
constexpr MessageLanguage LanguageForLocale(std::uint32_t localeId) {
  switch (localeId & 0x3FF) {
    case 0x04:
      return (localeId & 0xFC00) == 0x0800 ? MessageLanguage::kChinese : MessageLanguage::kEnglish;
    case 0x07:
      return MessageLanguage::kGerman;
    case 0x0C:
      return MessageLanguage::kFrench;
    case 0x11:
      return MessageLanguage::kJapanese;
    case 0x12:
      return MessageLanguage::kKorean;
    default:
      return MessageLanguage::kEnglish;
  }
}

// Template number 1 to 4 of the locale's language; none for another number.
inline const char* MessageTemplate(std::uint32_t localeId, std::int32_t number) {
  if (number < 1 || number > kMessageCount) return nullptr;
  return kMessageTemplates[static_cast<int>(LanguageForLocale(localeId))][number - 1];
}

}  // namespace dk::shells
