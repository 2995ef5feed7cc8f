// What the shells' tests share: Windows paths of the build's files, folders and files made
// and removed, registry values and environment variables set for one test, the messages a
// test build reported, and the stand-in engine's test API.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace shelltest {

// The Windows form of a path of the build tree.
std::string WinPath(const char* unixPath);
std::string TestRoot(const std::string& name);
void MakeFolder(const std::string& path);
void RemoveTree(const std::string& path);
void CopyInto(const std::string& file, const std::string& folder, const char* name = nullptr);
void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);

// An HKEY_LOCAL_MACHINE value set (or deleted) for the life of the object, then restored.
class ScopedRegistryValue {
 public:
  ScopedRegistryValue(std::string key, std::string name);
  ~ScopedRegistryValue();
  void Set(DWORD type, const void* data, DWORD size);
  void SetText(const std::string& text, DWORD type = REG_SZ);
  void Delete();

 private:
  std::string key_, name_;
  bool existed_ = false;
  DWORD type_ = 0;
  std::vector<BYTE> data_;
};

// An environment variable set (none: removed) for the life of the object, then restored.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const char* value);
  ~ScopedEnvironment();

 private:
  std::string name_;
  std::optional<std::string> old_;
};

struct ReportedMessage {
  std::string caption;
  std::string text;
};
std::vector<ReportedMessage> ReadMessages(const std::string& log);

// The English message 1 that a shell named name shows for the version.
std::string EnglishMessage1(const std::string& name, const std::string& version);
bool UserLanguageIsEnglish();

// The stand-in engine's test API, found in a loaded engine.
struct EngineApi {
  explicit EngineApi(HMODULE engine);
  void (*Reset)();
  int (*CallCount)(const char*);
  void (*FailNext)(const char*, int);
  void (*SetOutputText)(int, int, const char*);
  void (*SetOutputNumber)(int, int, int);
  int (*LastInputText)(int, int, char*, int);
  int (*LastInputNumber)(int, int);
  int (*LastInputFlags)(int, int);
  int (*ClientName)(int, char*, int);
  int (*ClientNameCount)();
  int (*LiveClients)();
};

std::string ModulePath(HMODULE module);

}  // namespace shelltest
