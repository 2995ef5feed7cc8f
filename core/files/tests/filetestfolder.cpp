// The file manager tests' folder: the current folder's Windows name (as the file manager
// sees it) and its native name (as the C++ library sees it) name the same place.
#include "filetestfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "paths/currentfolder.h"

namespace {
// Each folder made in the process takes the next number, so its leaf name differs from the others.
// The counter is atomic, so folders made on several threads never share a number.
std::atomic<int> gFolderNumber{0};
}

FileTestFolder::FileTestFolder() {
  char current[260];
  // A length of 0 fails the test through EXPECT, but construction goes on.
  const uint32 length = CurrentFolderText(current, sizeof current);
  EXPECT_GT(length, 0u);
  const std::string leaf = "fm-test-" + std::to_string(gFolderNumber++);
  native_ = std::filesystem::current_path() / leaf;
  // remove_all clears anything left under the same leaf name before the folder is made again.
  std::filesystem::remove_all(native_);
  std::filesystem::create_directory(native_);
  windows_ = std::string(current, length);
  // A separator is added only when the current name lacks one, so "Z:\" becomes "Z:\fm-test-0" and
  // not "Z:\\fm-test-0".
  if (windows_.back() != '\\') windows_ += '\\';
  windows_ += leaf;
}

FileTestFolder::~FileTestFolder() {
  std::error_code ec;
  // Owner permissions are added back first, so entries that a test made unwritable can still be
  // removed. The error_code overloads keep the destructor from throwing.
  std::filesystem::permissions(native_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(native_, ec);
}

std::string FileTestFolder::Name(const std::string& relative) const {
  // An empty relative name gives the folder itself; "a\b" gives the folder's name followed by
  // "\a\b".
  return relative.empty() ? windows_ : windows_ + "\\" + relative;
}

std::filesystem::path FileTestFolder::Native(const std::string& relative) const {
  std::filesystem::path p = native_;
  std::string part;
  std::istringstream parts(relative);
  // The relative name is split at backslashes and empty parts are skipped, so "real\\file.txt" and
  // "\real\\file.txt" reach the same native path.
  while (std::getline(parts, part, '\\')) {
    if (!part.empty()) p /= part;
  }
  return p;
}

void FileTestFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
  // trunc replaces any earlier contents, and binary mode writes the bytes unchanged.
  std::ofstream out(Native(relative), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string FileTestFolder::ReadFile(const std::string& relative) const {
  std::ifstream in(Native(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

OwnedPath::OwnedPath(const std::string& text) {
  // A text that FTextToPath rejects fails the test through EXPECT, but the object is still built.
  EXPECT_EQ(FTextToPath(text.data(), static_cast<int32>(text.size()), &p_), kNoErr);
}

std::string OwnedPath::Text() const {
  // Two calls are made. The first, with a count of -1, leaves the length in probe.cnt. The second
  // fills a string of that length plus 8 bytes, laid out as an FPathBuffer whose characters start
  // 4 bytes in, after the count.
  FPathBuffer probe{-1, {}};
  FPathToBuffer(p_, &probe);
  std::string s(static_cast<size_t>(probe.cnt) + 8, '\0');
  auto* buffer = reinterpret_cast<FPathBuffer*>(s.data());
  buffer->cnt = probe.cnt;
  FPathToBuffer(p_, buffer);
  return s.substr(4, static_cast<size_t>(probe.cnt));
}
