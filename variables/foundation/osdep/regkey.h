// RegKey: read access to a registry key; where there is no registry no key is ever found.
#pragma once

#include <cstdint>

#include "coretypes/stringbase.h"

namespace kv::hbq::osdep {

// Root kinds of RegKey.
enum RegRoot : std::int32_t {
  kCurrentUser = 0,
  kLocalMachine = 1,
  kClassesRoot = 2,
  kUsers = 3,
};

class RegKey {
 public:
  // The key base + subKey below the root (base null: "Software\Kelvaro\"), narrowed with the
  // ANSI code page. readOnly without create opens for reading (0x20009); without readOnly for
  // reading and writing (0x2000F); create makes the key when it is missing. machine is null
  // or empty: this machine. A failure raises WinError with the system's error.
  RegKey(RegRoot root, const char16_t* subKey, bool readOnly = true, bool create = false,
         const char16_t* base = nullptr, const char16_t* machine = nullptr);
  ~RegKey();
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  // A REG_SZ or REG_EXPAND_SZ value widened with the ANSI code page (environment references
  // kept); another type raises InvalidOperation, a failed query WinError.
  WString GetStringValue(const char* valueName) const;
  // A REG_DWORD value of exactly four bytes; another type or size raises InvalidOperation.
  std::int32_t GetDWordValue(const char* valueName) const;

 private:
  // The open key; where there is no registry no key is ever opened.
  [[maybe_unused]] void* key_;
  WString machine_;
};

// The maker's base key below a root.
inline constexpr char16_t kMakerBaseKey[] = u"Software\\Kelvaro\\";

}  // namespace kv::hbq::osdep
