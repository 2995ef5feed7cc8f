// Paths of the build, which are Unix paths on both targets, in the forms the tests need.
#pragma once

#include <filesystem>
#include <string>

#include "coretypes/stringbase.h"

namespace kv::hbq::osdep::testing {

// The Windows form the library takes: drive Z: for the root folder, as under Wine.
inline WString Windows(const std::string& path) {
  std::string result = path;
  if (!result.empty() && result[0] == '/') result = "Z:" + result;
  for (char& c : result) {
    if (c == '/') c = '\\';
  }
  return WString(result.c_str());
}

// The form this system's file library takes.
inline std::filesystem::path SystemFile(const std::string& path) {
  if (std::filesystem::path::preferred_separator == '/') return std::filesystem::path(path);
  return std::filesystem::path(String(Windows(path)).c_str());
}

}  // namespace kv::hbq::osdep::testing
