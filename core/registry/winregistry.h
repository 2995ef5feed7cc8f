// Registry keys, values and their enumerations, over the system's registry.
#pragma once

#include "base/dktypes.h"
#include "registry/registryapi.h"

class IWinRegistryKeyEnumeration;
class IWinRegistryValueEnumeration;

// Result codes of the operations that return int32.
enum : int32 {
  kRegOk = 0,
  kRegBadArgument = 1,
  kRegOutOfMemory = 2,
  kRegSystemFailure = 4000,
  kRegNotAString = 4011,
  kRegExpansionTooLong = 42,
};

// Windows value types that the classes tell apart.
enum : uint32 {
  kRegText = 1,
  kRegExpandableText = 2,
  kRegBinary = 3,
  kRegNumber = 4,
};

class IWinRegistryKey {
 public:
  virtual ~IWinRegistryKey() = default;
  virtual bool IsOpen() = 0;
  virtual const char* GetName() = 0;
  virtual const char* GetPath() = 0;
  // -1 on failure.
  virtual int32 GetSubKeyCount() = 0;
  virtual int32 GetValueCount() = 0;
  virtual uint32 GetLastError() = 0;
  virtual int32 OpenSubKey(const char* name, bool writable, IWinRegistryKey** out) = 0;
  virtual int32 OpenSubKeyForReading(const char* name, IWinRegistryKey** out) = 0;
  // A null name answers true, with last error 87.
  virtual bool SubKeyExists(const char* name) = 0;
  virtual int32 CreateSubKey(const char* name, IWinRegistryKey** out) = 0;
  virtual int32 EnumerateSubKeys(IWinRegistryKeyEnumeration** out) = 0;
  virtual int32 EnumerateValues(IWinRegistryValueEnumeration** out) = 0;
  // Text of a type 1 value, or of a type 2 value with its environment references expanded;
  // none on failure. The text lives in the key's query buffer until the next query.
  virtual const char* GetStringValue(const char* name) = 0;
  virtual const char* GetDefaultStringValue() = 0;
  // The data of any value, followed by two zero bytes; none on failure.
  virtual const uint8* QueryValue(const char* name, uint32* type, uint32* size) = 0;
  virtual int32 SetStringValue(const char* name, const char* text) = 0;
  virtual int32 SetDefaultStringValue(const char* text) = 0;
  virtual int32 SetSubKeyDefault(const char* subKey, const char* text) = 0;
  virtual int32 SetValue(const char* name, uint32 type, const void* data, uint32 size) = 0;
  // Deletes the subkey and everything below it.
  virtual int32 DeleteSubKey(const char* name) = 0;
  virtual int32 Flush() = 0;
  virtual int32 Close() = 0;
  // Deletes an owned key; a predefined root stays.
  virtual void Release() = 0;
};

class IWinRegistryValue {
 public:
  virtual ~IWinRegistryValue() = default;
  virtual const char* GetName() = 0;
  virtual const uint8* GetData() = 0;
  virtual uint32 GetSize() = 0;
  virtual uint32 GetType() = 0;
  virtual uint32 GetLastError() = 0;
  virtual const char* GetString() = 0;
  virtual void Release() = 0;
};

class IWinRegistryKeyEnumeration {
 public:
  virtual ~IWinRegistryKeyEnumeration() = default;
  virtual uint32 GetLastError() = 0;
  virtual IWinRegistryKey* GetCurrent() = 0;
  virtual bool Next() = 0;
  virtual void Release() = 0;
};

class IWinRegistryValueEnumeration {
 public:
  virtual ~IWinRegistryValueEnumeration() = default;
  virtual uint32 GetLastError() = 0;
  virtual IWinRegistryValue* GetCurrent() = 0;
  virtual bool Next() = 0;
  virtual void Release() = 0;
};

// The predefined roots, made at static initialisation.
IWinRegistryKey* WinRegistryClassesRoot();
IWinRegistryKey* WinRegistryCurrentUser();
IWinRegistryKey* WinRegistryLocalMachine();
IWinRegistryKey* WinRegistryUsers();
IWinRegistryKey* WinRegistryPerformanceData();
IWinRegistryKey* WinRegistryCurrentConfig();
IWinRegistryKey* WinRegistryDynData();

// Holds an interface pointer and releases it when it goes out of scope. Receive() hands out
// the address for an operation that returns a new pointer; asking while a pointer is still
// held is reported (severity 3, "AutoDeletor misuse") and releases the held one first.
template <typename T>
class AutoRelease {
 public:
  AutoRelease() = default;
  explicit AutoRelease(T* p) : p_(p) {}
  ~AutoRelease() { Reset(); }
  AutoRelease(const AutoRelease&) = delete;
  AutoRelease& operator=(const AutoRelease&) = delete;
  T** Receive();
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  void Reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }

 private:
  T* p_ = nullptr;
};

void ReportAutoDeletorMisuse();

template <typename T>
T** AutoRelease<T>::Receive() {
  if (p_) {
    ReportAutoDeletorMisuse();
    Reset();
  }
  return &p_;
}
