// Registry keys, values and their enumerations, over the system's registry calls.
#include "registry/winregistry.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "diagnostics/debugstream.h"
#include "diagnostics/dkexcept.h"

#undef DK_UNIT
#define DK_UNIT "registry"

namespace sys = dk::platform::registry;

namespace {

// A failure inside a query is raised as a DKExcept and caught in the same operation, which
// then answers none; the key's last error says why.
#define DK_REG_FAIL(code, text) throw DKExcept((code), (text), __FILE__, __LINE__)

// Null and empty text both give null. Null is also the answer when allocation fails, so callers
// tell the cases apart by looking at the input.
char* CopyText(const char* text) {
  if (!text || !*text) return nullptr;
  const size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// Holds one open handle plus its own name and full path. It also keeps one growable query buffer
// that GetStringValue and QueryValue reuse, so each answer stays valid only until the next query
// on the same key.
class WinRegistryKey final : public IWinRegistryKey {
 public:
  WinRegistryKey(sys::KeyHandle handle, const char* parentPath, const char* name)
      : handle_(handle), owned_(parentPath && *parentPath) {
    if (!parentPath) throw DKExcept(kRegBadArgument, "Registry Key Parent Name cannot be NULL", __FILE__, __LINE__);
    name_ = CopyText(name);
    std::string path = parentPath;
    // The backslash is added only between two non-empty parts. A root's path is therefore just its
    // name, and a child of HKEY_CURRENT_USER named a gives HKEY_CURRENT_USER\a.
    if (!path.empty() && name && *name) path += '\\';
    if (name) path += name;
    path_ = static_cast<char*>(std::malloc(path.size() + 1));
    // name_ can be null legitimately when name is empty, so only a null copy of a non-empty name
    // counts as out of memory.
    if ((name && *name && !name_) || !path_) {
      std::free(name_);
      std::free(path_);
      throw DKExcept(kRegOutOfMemory, "Out of Memory", __FILE__, __LINE__);
    }
    std::memcpy(path_, path.c_str(), path.size() + 1);
  }

  // Close does nothing for unowned or already closed keys, so destroying a root never closes a
  // predefined handle.
  ~WinRegistryKey() override {
    Close();
    std::free(name_);
    std::free(path_);
    std::free(buffer_);
  }

  bool IsOpen() override { return handle_ != 0; }
  const char* GetName() override { return name_; }
  const char* GetPath() override { return path_; }

  // Both counts come from one system call. The answer is -1 when that call fails, and the system's
  // code is then in lastError_.
  int32 GetSubKeyCount() override {
    uint32 subKeys, values;
    lastError_ = sys::CountSubKeysAndValues(handle_, &subKeys, &values);
    return lastError_ == 0 ? static_cast<int32>(subKeys) : -1;
  }

  int32 GetValueCount() override {
    uint32 subKeys, values;
    lastError_ = sys::CountSubKeysAndValues(handle_, &subKeys, &values);
    return lastError_ == 0 ? static_cast<int32>(values) : -1;
  }

  uint32 GetLastError() override { return lastError_; }

  int32 OpenSubKey(const char* name, bool writable, IWinRegistryKey** out) override {
    return OpenOrCreate(name, writable, false, out);
  }

  int32 OpenSubKeyForReading(const char* name, IWinRegistryKey** out) override {
    return OpenSubKey(name, false, out);
  }

  // The subkey is opened read-only and closed at once. Any failure to open, whatever its cause,
  // answers false.
  bool SubKeyExists(const char* name) override {
    if (!name) {
      lastError_ = sys::kInvalidParameter;
      return true;
    }
    sys::KeyHandle key = 0;
    lastError_ = sys::OpenKey(handle_, name, false, &key);
    if (lastError_ != 0) return false;
    sys::CloseKey(key);
    return true;
  }

  int32 CreateSubKey(const char* name, IWinRegistryKey** out) override {
    return OpenOrCreate(name, true, true, out);
  }

  int32 EnumerateSubKeys(IWinRegistryKeyEnumeration** out) override;
  int32 EnumerateValues(IWinRegistryValueEnumeration** out) override;

  // A first query without a buffer learns the type and size. ReadInto then fills the shared
  // buffer, and expandable text is expanded in that same buffer. Every failure raises inside and
  // lands in the catch, which drops the buffer so the next query allocates afresh.
  const char* GetStringValue(const char* name) override {
    try {
      uint32 type = 0, size = 0;
      lastError_ = sys::QueryValue(handle_, name, &type, nullptr, &size);
      // The code given here is never seen by the caller; lastError_ already holds the system's
      // reason.
      if (lastError_ != 0) DK_REG_FAIL(kRegSystemFailure, "");
      if (type != kRegText && type != kRegExpandableText) {
        lastError_ = sys::kInvalidParameter;
        DK_REG_FAIL(kRegNotAString, "Registery Value queried is not a string type");
      }
      ReadInto(name, size, &type);
      // The type is checked again after ReadInto, because the second query reports it anew.
      if (type == kRegText) return reinterpret_cast<const char*>(buffer_);
      return ExpandInPlace(size);
    } catch (const DKExcept&) {
      DropBuffer();
      return nullptr;
    }
  }

  const char* GetDefaultStringValue() override { return GetStringValue(nullptr); }

  // Works like GetStringValue but accepts any type and does no expansion. type and size are
  // optional and are written only on success.
  const uint8* QueryValue(const char* name, uint32* type, uint32* size) override {
    try {
      uint32 t = 0, s = 0;
      lastError_ = sys::QueryValue(handle_, name, &t, nullptr, &s);
      if (lastError_ != 0) DK_REG_FAIL(kRegSystemFailure, "");
      ReadInto(name, s, &t);
      if (type) *type = t;
      if (size) *size = s;
      return buffer_;
    } catch (const DKExcept&) {
      DropBuffer();
      return nullptr;
    }
  }

  int32 SetStringValue(const char* name, const char* text) override {
    if (!text) return kRegBadArgument;
    // The stored size counts the terminating zero, so hello is stored as 6 bytes.
    return SetValue(name, kRegText, text, static_cast<uint32>(std::strlen(text) + 1));
  }

  int32 SetDefaultStringValue(const char* text) override { return SetStringValue(nullptr, text); }

  int32 SetSubKeyDefault(const char* subKey, const char* text) override {
    if (!text) return kRegBadArgument;
    lastError_ = sys::SetSubKeyDefault(handle_, subKey, text, static_cast<uint32>(std::strlen(text)));
    return lastError_ == 0 ? kRegOk : kRegSystemFailure;
  }

  int32 SetValue(const char* name, uint32 type, const void* data, uint32 size) override {
    lastError_ = sys::SetValue(handle_, name, type, static_cast<const uint8*>(data), size);
    return lastError_ == 0 ? kRegOk : kRegSystemFailure;
  }

  int32 DeleteSubKey(const char* name) override;

  int32 Flush() override {
    // A closed key has nothing to flush and reports success.
    lastError_ = handle_ ? sys::FlushKey(handle_) : 0;
    return lastError_ != 0 ? kRegSystemFailure : kRegOk;
  }

  // Zeroing the handle makes a second Close, and the later destructor, return without another
  // system call.
  int32 Close() override {
    if (!owned_ || !handle_) return kRegOk;
    lastError_ = sys::CloseKey(handle_);
    handle_ = 0;
    return lastError_ == 0 ? kRegOk : kRegSystemFailure;
  }

  void Release() override {
    if (owned_) delete this;
  }

  void SetLastError(uint32 error) { lastError_ = error; }

 private:
  // Arguments are checked before *out is cleared, so a bad call leaves *out as it was. On success
  // the new key takes over the system handle and gets this key's path as its parent path, which
  // makes it owned. If constructing the key fails, the handle is closed here so it does not leak.
  int32 OpenOrCreate(const char* name, bool writable, bool create, IWinRegistryKey** out) {
    if (!name || !out) {
      lastError_ = sys::kInvalidParameter;
      return kRegBadArgument;
    }
    *out = nullptr;
    sys::KeyHandle key = 0;
    lastError_ = create ? sys::CreateKey(handle_, name, &key) : sys::OpenKey(handle_, name, writable, &key);
    if (lastError_ != 0) return kRegSystemFailure;
    try {
      *out = new WinRegistryKey(key, path_, name);
    } catch (const std::bad_alloc&) {
      sys::CloseKey(key);
      lastError_ = sys::kOutOfMemory;
      return kRegOutOfMemory;
    } catch (const DKExcept& e) {
      sys::CloseKey(key);
      lastError_ = sys::kOutOfMemory;
      return e.Code();
    }
    return kRegOk;
  }

  // Makes the buffer hold at least `bytes`; a new buffer starts all zero.
  void Reserve(uint32 bytes) {
    // The buffer never shrinks. When it grows, the old contents are freed rather than copied, so
    // callers fill it only after reserving.
    if (capacity_ >= bytes) return;
    std::free(buffer_);
    buffer_ = static_cast<uint8*>(std::calloc(bytes, 1));
    capacity_ = buffer_ ? bytes : 0;
    if (!buffer_) {
      lastError_ = sys::kOutOfMemory;
      DK_REG_FAIL(kRegOutOfMemory, "Unable to allocate buffer for registry query");
    }
  }

  // Reads the value's data into the buffer and terminates it right after the data, so a
  // shorter value never shows the tail of a longer one read before it.
  void ReadInto(const char* name, uint32& size, uint32* type) {
    // This keeps size + 2 from wrapping around.
    if (size > UINT32_MAX - 2) {
      lastError_ = sys::kOutOfMemory;
      DK_REG_FAIL(kRegOutOfMemory, "Unable to allocate buffer for registry query");
    }
    // The two spare bytes beyond the data are kept out of room, so the system can never write into
    // them. Even a value that fills the buffer therefore ends in the two zeros the header
    // promises.
    Reserve(size + 2);
    uint32 room = capacity_ - 2;
    lastError_ = sys::QueryValue(handle_, name, type, buffer_, &room);
    if (lastError_ != 0) DK_REG_FAIL(kRegSystemFailure, "Error reading registry value");
    // The second query reports how much it actually wrote, and that replaces the size from the
    // first query.
    size = room;
    buffer_[size] = 0;
    buffer_[size + 1] = 0;
  }

  // Expansion writes into buffer_, which also holds the source text. The raw text is copied out
  // first, and both attempts expand from that copy. The copy takes size + 1 bytes, which still
  // fits, because capacity_ is at least size + 2. Its last byte is forced to zero so the copy
  // always ends.
  const char* ExpandInPlace(uint32 size) {
    std::vector<char> raw;
    try {
      raw.assign(reinterpret_cast<char*>(buffer_), reinterpret_cast<char*>(buffer_) + size + 1);
    } catch (const std::bad_alloc&) {
      lastError_ = sys::kOutOfMemory;
      DK_REG_FAIL(kRegOutOfMemory, "Out of Memory");
    }
    raw.back() = 0;
    uint32 error = 0;
    uint32 needed = sys::ExpandEnvironment(raw.data(), reinterpret_cast<char*>(buffer_), capacity_, &error);
    if (needed == 0) {
      lastError_ = error;
      DK_REG_FAIL(kRegSystemFailure, "Failed to expand environment variables in registry value");
    }
    // If the first attempt reports a larger need, Reserve discards the old buffer and the
    // expansion runs once more from the copy. A 21-byte text that expands past 300 bytes takes
    // this path.
    if (needed > capacity_) {
      Reserve(needed);
      needed = sys::ExpandEnvironment(raw.data(), reinterpret_cast<char*>(buffer_), capacity_, &error);
      if (needed == 0) {
        lastError_ = error;
        DK_REG_FAIL(kRegSystemFailure, "Failed to expand environment variables in registry value");
      }
      if (needed > capacity_) {
        lastError_ = 1;
        DK_REG_FAIL(kRegExpansionTooLong, "Failed to extract expanded environment variables in registry value");
      }
    }
    return reinterpret_cast<const char*>(buffer_);
  }

  // Resetting capacity_ along with the pointer stops Reserve from trusting a freed buffer.
  void DropBuffer() {
    std::free(buffer_);
    buffer_ = nullptr;
    capacity_ = 0;
  }

  sys::KeyHandle handle_;
  bool owned_;
  char* name_ = nullptr;
  char* path_ = nullptr;
  uint8* buffer_ = nullptr;
  uint32 capacity_ = 0;
  uint32 lastError_ = 0;
};

// Owns its name and its data, and keeps the data's extra zero byte so text can be returned as it
// is. The expanded form is computed once on the first GetString and kept until Release.
class WinRegistryValue final : public IWinRegistryValue {
 public:
  // Takes over `name` and `data` (which has one zero byte after its `size` bytes).
  WinRegistryValue(IWinRegistryKey* parent, char* name, uint8* data, uint32 size, uint32 type)
      : name_(name), data_(data), size_(size), type_(type) {
    if (!parent) {
      std::free(name);
      std::free(data);
      throw DKExcept(kRegBadArgument, "Parent for Registry Value cannot be NULL", __FILE__, __LINE__);
    }
  }
  ~WinRegistryValue() override {
    std::free(name_);
    std::free(data_);
    std::free(expanded_);
  }
  const char* GetName() override { return name_; }
  const uint8* GetData() override { return data_; }
  uint32 GetSize() override { return size_; }
  uint32 GetType() override { return type_; }
  uint32 GetLastError() override { return lastError_; }

  const char* GetString() override {
    if (!data_) return nullptr;
    if (type_ == kRegText) return reinterpret_cast<const char*>(data_);
    if (type_ != kRegExpandableText) return nullptr;
    if (expanded_) return expanded_;
    // The first guess is twice the raw size plus one; a 20-byte raw text gets 41 bytes. If the
    // expansion reports a larger need, it is repeated once with that need plus one.
    uint32 room = 2 * size_ + 1;
    expanded_ = static_cast<char*>(std::malloc(room));
    uint32 error = 0;
    uint32 needed = expanded_ ? sys::ExpandEnvironment(reinterpret_cast<const char*>(data_), expanded_, room, &error) : 0;
    if (expanded_ && needed > room) {
      std::free(expanded_);
      room = needed + 1;
      expanded_ = static_cast<char*>(std::malloc(room));
      needed = expanded_ ? sys::ExpandEnvironment(reinterpret_cast<const char*>(data_), expanded_, room, &error) : 0;
    }
    if (!expanded_) {
      lastError_ = sys::kOutOfMemory;
      return nullptr;
    }
    // A failure, or a need that still does not fit, frees the attempt. A later call then tries the
    // whole expansion again.
    if (needed == 0 || needed > room) {
      lastError_ = error;
      std::free(expanded_);
      expanded_ = nullptr;
      return nullptr;
    }
    return expanded_;
  }

  void Release() override { delete this; }

 private:
  char* name_;
  uint8* data_;
  uint32 size_;
  uint32 type_;
  char* expanded_ = nullptr;
  uint32 lastError_ = 0;
};

// Walks the subkeys by index on a handle borrowed from the parent key, so that key must stay open
// while the walk lasts. Each Next releases the previous current key first, so a pointer from
// GetCurrent is good only until the next Next or Release.
class WinRegistryKeyEnumeration final : public IWinRegistryKeyEnumeration {
 public:
  WinRegistryKeyEnumeration(WinRegistryKey* parent, sys::KeyHandle handle) : parent_(parent), handle_(handle) {
    if (!parent) throw DKExcept(kRegBadArgument, "Parent for Registry Enumeration cannot be NULL", __FILE__, __LINE__);
  }
  uint32 GetLastError() override { return lastError_; }
  IWinRegistryKey* GetCurrent() override { return current_.Get(); }
  bool Next() override {
    ++index_;
    current_.Reset();
    char name[256];
    // The name buffer is 256 bytes but only 255 are offered, and byte 255 is then set to zero, so
    // the name always ends within the buffer.
    lastError_ = sys::EnumKey(handle_, static_cast<uint32>(index_), name, 255);
    if (lastError_ != 0) return false;
    name[255] = 0;
    // The subkey is opened through the parent, so its path is built from the parent's path. It is
    // opened read-only, and when it fails the parent's error is copied here.
    if (parent_->OpenSubKey(name, false, current_.Receive()) != kRegOk) {
      lastError_ = parent_->GetLastError();
      return false;
    }
    return true;
  }
  void Release() override { delete this; }

 private:
  WinRegistryKey* parent_;
  sys::KeyHandle handle_;
  int32 index_ = -1;
  AutoRelease<IWinRegistryKey> current_;
  uint32 lastError_ = 0;
};

class WinRegistryValueEnumeration final : public IWinRegistryValueEnumeration {
 public:
  WinRegistryValueEnumeration(IWinRegistryKey* parent, sys::KeyHandle handle) : parent_(parent), handle_(handle) {
    if (!parent) throw DKExcept(kRegBadArgument, "Parent for Registry Enumeration cannot be NULL", __FILE__, __LINE__);
  }
  uint32 GetLastError() override { return lastError_; }
  IWinRegistryValue* GetCurrent() override { return current_.Get(); }
  // The longest name and data are asked for on every step, so the buffers fit any value currently
  // in the key. The name length grows by one for its terminator. The data gets one extra zeroed
  // byte, which is set to zero again after the read so text values end there.
  bool Next() override {
    ++index_;
    current_.Reset();
    uint32 nameLength = 0, dataSize = 0;
    lastError_ = sys::LongestValue(handle_, &nameLength, &dataSize);
    if (lastError_ != 0) return false;
    auto* name = static_cast<char*>(std::malloc(nameLength + 1));
    auto* data = static_cast<uint8*>(std::calloc(dataSize + 1, 1));
    if (!name || !data) {
      std::free(name);
      std::free(data);
      lastError_ = sys::kOutOfMemory;
      return false;
    }
    uint32 type = 0;
    nameLength += 1;
    lastError_ = sys::EnumValue(handle_, static_cast<uint32>(index_), name, &nameLength, &type, data, &dataSize);
    if (lastError_ != 0) {
      std::free(name);
      std::free(data);
      return false;
    }
    data[dataSize] = 0;
    try {
      *current_.Receive() = new WinRegistryValue(parent_, name, data, dataSize, type);
    } catch (const std::bad_alloc&) {
      // Only a failed new ends up here, before the value takes over name and data, so they are
      // still this method's to free.
      std::free(name);
      std::free(data);
      lastError_ = sys::kOutOfMemory;
      return false;
    }
    return true;
  }
  void Release() override { delete this; }

 private:
  IWinRegistryKey* parent_;
  sys::KeyHandle handle_;
  int32 index_ = -1;
  AutoRelease<IWinRegistryValue> current_;
  uint32 lastError_ = 0;
};

// The enumeration borrows this key's handle without owning it, so the key must not be closed or
// released while the enumeration is in use.
int32 WinRegistryKey::EnumerateSubKeys(IWinRegistryKeyEnumeration** out) {
  if (!out) return kRegBadArgument;
  *out = new (std::nothrow) WinRegistryKeyEnumeration(this, handle_);
  if (*out) return kRegOk;
  lastError_ = sys::kOutOfMemory;
  return kRegOutOfMemory;
}

int32 WinRegistryKey::EnumerateValues(IWinRegistryValueEnumeration** out) {
  if (!out) return kRegBadArgument;
  *out = new (std::nothrow) WinRegistryValueEnumeration(this, handle_);
  if (*out) return kRegOk;
  lastError_ = sys::kOutOfMemory;
  return kRegOutOfMemory;
}

// Opens the subkey writable and gathers all its children's names before deleting any of them, so
// the index-based walk is not disturbed by the deletions. Each child is deleted recursively. The
// enumeration and the subkey itself are released before the system deletes the now-empty key. If
// the child count fails, it reads as -1 and the code goes straight to the final delete.
int32 WinRegistryKey::DeleteSubKey(const char* name) {
  AutoRelease<IWinRegistryKey> sub;
  const int32 opened = OpenSubKey(name, true, sub.Receive());
  if (opened != kRegOk) return opened;
  if (sub->GetSubKeyCount() > 0) {
    std::vector<std::string> names;
    {
      AutoRelease<IWinRegistryKeyEnumeration> children;
      if (sub->EnumerateSubKeys(children.Receive()) != kRegOk) return kRegOutOfMemory;
      try {
        while (children->Next()) names.emplace_back(children->GetCurrent()->GetName());
      } catch (const std::bad_alloc&) {
        return kRegOutOfMemory;
      }
    }
    for (const std::string& child : names) {
      const int32 r = sub->DeleteSubKey(child.c_str());
      if (r != kRegOk) return r;
    }
  }
  // The subkey's own handle is closed before its key is deleted.
  sub.Reset();
  lastError_ = sys::DeleteKey(handle_, name);
  return lastError_ == 0 ? kRegOk : kRegSystemFailure;
}

// Each root has an empty parent path, so its path equals its name and it is never closed or
// deleted.
WinRegistryKey gClassesRoot(0x80000000u, "", "HKEY_CLASSES_ROOT");
WinRegistryKey gCurrentUser(0x80000001u, "", "HKEY_CURRENT_USER");
WinRegistryKey gLocalMachine(0x80000002u, "", "HKEY_LOCAL_MACHINE");
WinRegistryKey gUsers(0x80000003u, "", "HKEY_USERS");
WinRegistryKey gPerformanceData(0x80000004u, "", "HKEY_PERFORMANCE_DATA");
WinRegistryKey gCurrentConfig(0x80000005u, "", "HKEY_CURRENT_CONFIG");
WinRegistryKey gDynData(0x80000006u, "", "HKEY_DYN_DATA");

}  // namespace

// AutoRelease::Receive calls this when it still holds a pointer; the test captures the line logged
// here.
void ReportAutoDeletorMisuse() { DK_DEBUG(kDbgSevError) << "AutoDeletor misuse"; }

// Each call returns the same static root, so callers may call Release on it freely.
IWinRegistryKey* WinRegistryClassesRoot() { return &gClassesRoot; }
IWinRegistryKey* WinRegistryCurrentUser() { return &gCurrentUser; }
IWinRegistryKey* WinRegistryLocalMachine() { return &gLocalMachine; }
IWinRegistryKey* WinRegistryUsers() { return &gUsers; }
IWinRegistryKey* WinRegistryPerformanceData() { return &gPerformanceData; }
IWinRegistryKey* WinRegistryCurrentConfig() { return &gCurrentConfig; }
IWinRegistryKey* WinRegistryDynData() { return &gDynData; }
