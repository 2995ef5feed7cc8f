// Reading a registry value as text.
#include "registry_text.h"

#include <array>
#include <cstring>

namespace seekrelay {
namespace {

// Owns an opened registry key.
class RegistryKey {
 public:
  explicit RegistryKey(HKEY key) : key_(key) {}
  ~RegistryKey() { RegCloseKey(key_); }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  HKEY get() const { return key_; }

 private:
  HKEY key_;
};

}  // namespace

std::string readRegistryText(const char* key, const char* valueName, HKEY root) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
    throw SkStatus::RegistryValueUnreadable;
  const RegistryKey guard(opened);

  std::array<char, kMaxRegistryValueBytes> buffer;
  DWORD size = buffer.size();
  if (RegQueryValueExA(guard.get(), valueName, nullptr, nullptr,
                       reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
    throw SkStatus::RegistryValueUnreadable;
  // A stored text need not end with a zero byte: strnlen never reads past what was returned.
  return std::string(buffer.data(), strnlen(buffer.data(), size));
}

}  // namespace seekrelay
