// RegKey over the narrow registry calls.
#include <windows.h>

#include <cstring>

#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "osdep/regkey.h"

namespace kv::hbq::osdep {
namespace {

// The read set is the access mask the header gives as 0x20009, and the write set adds setting
// values and making subkeys. The static_assert stops the build if the system's flag values ever
// add up differently.
constexpr REGSAM kReadAccess = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;
constexpr REGSAM kWriteAccess = kReadAccess | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
static_assert(kReadAccess == 0x20009 && kWriteAccess == 0x2000F);

// A value outside the four enumerators, such as an integer cast to RegRoot, matches no case and
// raises InvalidArgument.
HKEY RootKey(RegRoot root) {
  switch (root) {
    case kCurrentUser: return HKEY_CURRENT_USER;
    case kLocalMachine: return HKEY_LOCAL_MACHINE;
    case kClassesRoot: return HKEY_CLASSES_ROOT;
    case kUsers: return HKEY_USERS;
  }
  KV_THROW(exception::InvalidArgument());
}

// The value's type and bytes: the size first, then the data into size + 1 bytes, terminated.
String QueryValue(HKEY key, const char* name, DWORD* type) {
  // The first call has no buffer and only reports the size. The buffer then gets one extra zero
  // byte, so text stored without a terminator still ends in '\0'.
  DWORD size = 0;
  LONG rc = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
  if (rc != ERROR_SUCCESS) KV_THROW(WinError(rc));
  String data(static_cast<std::size_t>(size) + 1, '\0');
  rc = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(&data[0]), &size);
  if (rc != ERROR_SUCCESS) KV_THROW(WinError(rc));
  // The second call leaves the byte count in size. For "abc" stored with its terminator, size is 4
  // and data is "abc\0"; stored without it, size is 3 and data is "abc".
  data.erase(size);
  return data;
}

}  // namespace

RegKey::RegKey(RegRoot root, const char16_t* subKey, bool readOnly, bool create,
               const char16_t* base, const char16_t* machine)
    : key_(nullptr), machine_(machine) {
  // subKey is appended with no separator, so base must end in "\": the default base with u"Orbel"
  // gives "Software\Kelvaro\Orbel".
  WString path(base ? base : kMakerBaseKey);
  if (subKey) path.append(subKey);
  String narrowPath(path);
  HKEY key = nullptr;
  LONG rc;
  // Creating always asks for write access, whatever readOnly says.
  if (create) {
    rc = RegCreateKeyExA(RootKey(root), narrowPath.c_str(), 0, nullptr, 0, kWriteAccess, nullptr,
                         &key, nullptr);
  } else {
    rc = RegOpenKeyExA(RootKey(root), narrowPath.c_str(), 0, readOnly ? kReadAccess : kWriteAccess,
                       &key);
  }
  // key_ is set only after the call succeeds.
  if (rc != ERROR_SUCCESS) KV_THROW(WinError(rc));
  key_ = key;
}

// Only a key that was opened is closed.
RegKey::~RegKey() {
  if (key_) RegCloseKey(static_cast<HKEY>(key_));
}

WString RegKey::GetStringValue(const char* valueName) const {
  DWORD type = 0;
  String data = QueryValue(static_cast<HKEY>(key_), valueName, &type);
  // REG_EXPAND_SZ text is returned as stored; nothing is expanded.
  if (type != REG_SZ && type != REG_EXPAND_SZ) KV_THROW(exception::InvalidOperation());
  // The stored text may or may not count its terminator.
  return WString(data.c_str());
}

std::int32_t RegKey::GetDWordValue(const char* valueName) const {
  DWORD type = 0;
  String data = QueryValue(static_cast<HKEY>(key_), valueName, &type);
  // The size check lets memcpy read exactly four bytes in the machine's own byte order.
  if (type != REG_DWORD || data.length() != sizeof(DWORD)) KV_THROW(exception::InvalidOperation());
  std::int32_t value;
  std::memcpy(&value, data.c_str(), sizeof value);
  return value;
}

}  // namespace kv::hbq::osdep
