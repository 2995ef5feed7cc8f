// The shells' tests' shared helpers.
#include "shelltest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace shelltest {

// Turns every '/' into '\\' and prefixes "Z:" unless the path already starts with a drive letter,
// so "/b/x" becomes "Z:\\b\\x" and "C:/b" becomes "C:\\b".
std::string WinPath(const char* unixPath) {
  std::string path = unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path.size() > 1 && path[1] == ':' ? path : "Z:" + path;
}

// SHELLS_TEST_ROOT comes from the build, and each fixture gets its own subfolder of it.
std::string TestRoot(const std::string& name) { return WinPath(SHELLS_TEST_ROOT) + "\\" + name; }

void MakeFolder(const std::string& path) {
  // The search starts at index 3 to skip the drive root, so "Z:\\a\\b" creates "Z:\\a" and then
  // "Z:\\a\\b"; failures, including a folder that already exists, are ignored.
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryA(path.c_str(), nullptr);
}

// Depth first: a folder can only be removed once it is empty; a missing path does nothing.
void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string child = path + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        // A read-only file cannot be deleted, so its attributes are cleared first.
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
}

void CopyInto(const std::string& file, const std::string& folder, const char* name) {
  MakeFolder(folder);
  // Without a name, the copy keeps the file's last path component; FALSE lets an existing target
  // be overwritten.
  std::string target = folder + "\\" + (name ? name : file.substr(file.rfind('\\') + 1));
  ASSERT_TRUE(CopyFileA(file.c_str(), target.c_str(), FALSE)) << file << " -> " << target;
}

void WriteFile(const std::string& path, const std::string& text) {
  // Written in binary so that "\r\n" in an ini is stored exactly as given.
  std::ofstream out(path, std::ios::binary);
  out << text;
  // A failed ASSERT only returns from this helper; the calling test still fails but goes on
  // running.
  ASSERT_TRUE(out.good()) << path;
}

std::string ReadFile(const std::string& path) {
  // A missing file reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ScopedRegistryValue::ScopedRegistryValue(std::string key, std::string name)
    : key_(std::move(key)), name_(std::move(name)) {
  HKEY k;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return;
  DWORD size = 0;
  // The first query returns only the size, and the second fills a buffer of that size; if either
  // fails, existed_ stays false and the destructor deletes the value.
  if (RegQueryValueExA(k, name_.c_str(), nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
    data_.resize(size);
    existed_ = RegQueryValueExA(k, name_.c_str(), nullptr, &type_, data_.data(), &size) == ERROR_SUCCESS;
  }
  RegCloseKey(k);
}

ScopedRegistryValue::~ScopedRegistryValue() {
  if (existed_) {
    // Restores the original type and bytes, or deletes a value that did not exist before.
    Set(type_, data_.data(), static_cast<DWORD>(data_.size()));
  } else {
    Delete();
  }
}

void ScopedRegistryValue::Set(DWORD type, const void* data, DWORD size) {
  HKEY k;
  // The key is created if it is missing, because the test value may be the first one under it.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k,
                            nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(k, name_.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(k);
}

void ScopedRegistryValue::SetText(const std::string& text, DWORD type) {
  // The size includes the terminator, as registry text values expect.
  Set(type, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

void ScopedRegistryValue::Delete() {
  HKEY k;
  // A missing key means there is nothing to delete.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return;
  RegDeleteValueA(k, name_.c_str());
  RegCloseKey(k);
}

ScopedEnvironment::ScopedEnvironment(std::string name, const char* value) : name_(std::move(name)) {
  // 32767 characters plus a terminator is the largest an environment variable can be.
  char old[32768];
  DWORD n = GetEnvironmentVariableA(name_.c_str(), old, sizeof old);
  // On success n excludes the terminator; 0 means absent or empty, and both are restored as
  // absent.
  if (n > 0 && n < sizeof old) old_ = std::string(old, n);
  SetEnvironmentVariableA(name_.c_str(), value);
}

ScopedEnvironment::~ScopedEnvironment() {
  // Restores the old value, or removes a variable that did not exist before.
  SetEnvironmentVariableA(name_.c_str(), old_ ? old_->c_str() : nullptr);
}

std::vector<ReportedMessage> ReadMessages(const std::string& log) {
  std::vector<ReportedMessage> messages;
  std::string all = ReadFile(log);
  size_t start = 0;
  // Records end at each 0x1e; text after the last separator is ignored.
  for (size_t end = all.find('\x1e'); end != std::string::npos; end = all.find('\x1e', start)) {
    std::string record = all.substr(start, end - start);
    size_t line = record.find('\n');
    // The caption runs up to the first line feed and the text follows it, matching the order in
    // which the reporter writes them.
    messages.push_back({record.substr(0, line), record.substr(line + 1)});
    start = end + 1;
  }
  return messages;
}

std::string EnglishMessage1(const std::string& name, const std::string& version) {
  return name + " requires a version " + version +
         " (or compatible) Dravik Run-Time Engine.  Please contact the vendor of " + name +
         " to correct this problem.";
}

bool UserLanguageIsEnglish() {
  LCID id = GetUserDefaultLCID();
  // The low ten bits of the locale id are compared with four values and the whole id with one
  // more; any other locale counts as English.
  return (id & 0x3FF) != 0x07 && (id & 0x3FF) != 0x0C && (id & 0x3FF) != 0x11 &&
         (id & 0x3FF) != 0x12 && id != 0x0804;
}

template <typename F>
void Find(HMODULE engine, F*& out, const char* name) {
  // The address is cast through void* to the typed pointer; a missing export records a failure but
  // leaves the other lookups running.
  out = reinterpret_cast<F*>(reinterpret_cast<void*>(GetProcAddress(engine, name)));
  if (!out) ADD_FAILURE() << "the engine lacks " << name;
}

// Each member gets the export named DkrtTest_ plus its own name.
EngineApi::EngineApi(HMODULE engine) {
  Find(engine, Reset, "DkrtTest_Reset");
  Find(engine, CallCount, "DkrtTest_CallCount");
  Find(engine, FailNext, "DkrtTest_FailNext");
  Find(engine, SetOutputText, "DkrtTest_SetOutputText");
  Find(engine, SetOutputNumber, "DkrtTest_SetOutputNumber");
  Find(engine, LastInputText, "DkrtTest_LastInputText");
  Find(engine, LastInputNumber, "DkrtTest_LastInputNumber");
  Find(engine, LastInputFlags, "DkrtTest_LastInputFlags");
  Find(engine, ClientName, "DkrtTest_ClientName");
  Find(engine, ClientNameCount, "DkrtTest_ClientNameCount");
  Find(engine, LiveClients, "DkrtTest_LiveClients");
}

std::string ModulePath(HMODULE module) {
  char path[MAX_PATH];
  // n excludes the terminator; 0 on failure gives an empty string.
  DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
  return std::string(path, n);
}

}  // namespace shelltest
