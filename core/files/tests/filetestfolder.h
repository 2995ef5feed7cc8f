// A folder of the file manager's tests, made below the current folder and removed with its
// contents at the end; names in it are given as Paths.
#pragma once

#include <filesystem>
#include <string>

#include "paths/fpath.h"

class FileTestFolder {
 public:
  FileTestFolder();
  ~FileTestFolder();
  FileTestFolder(const FileTestFolder&) = delete;
  FileTestFolder& operator=(const FileTestFolder&) = delete;

  // The Windows name of an entry of the folder ("" for the folder itself).
  std::string Name(const std::string& relative = "") const;
  // The native name of the same entry, for setting fixtures up.
  std::filesystem::path Native(const std::string& relative = "") const;
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  std::string ReadFile(const std::string& relative) const;

 private:
  std::string windows_;
  std::filesystem::path native_;
};

// Owns a Path made from a Windows text.
class OwnedPath {
 public:
  explicit OwnedPath(const std::string& text);
  OwnedPath() = default;
  ~OwnedPath() { FReleasePath(&p_); }
  OwnedPath(const OwnedPath&) = delete;
  OwnedPath& operator=(const OwnedPath&) = delete;
  Path get() const { return p_; }
  std::string Text() const;

 private:
  Path p_ = nullptr;
};
