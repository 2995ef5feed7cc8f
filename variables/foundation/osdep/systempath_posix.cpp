// Windows-form paths on a POSIX system: drive Z: is the root folder, "\" is "/", relative
// paths stay relative.
#include "osdep/systempath.h"

namespace kv::hbq::osdep {

bool SystemPathOf(const WString& windowsPath, String* systemPath) {
  String narrow(windowsPath);
  const char* text = narrow.c_str();
  std::size_t length = narrow.length();
  if (length >= 2 && text[1] == ':') {
    if (text[0] != 'Z' && text[0] != 'z') return false;
    text += 2;
    length -= 2;
  } else if (length >= 2 && text[0] == '\\' && text[1] == '\\') {
    return false;
  }
  String result(text, length);
  for (std::size_t i = 0; i < result.length(); ++i) {
    if (result[i] == '\\') result[i] = '/';
  }
  *systemPath = result;
  return true;
}

WString WindowsPathOf(const String& systemPath) {
  String result(systemPath.c_str()[0] == '/' ? "Z:" : "");
  result.append(systemPath);
  for (std::size_t i = 0; i < result.length(); ++i) {
    if (result[i] == '/') result[i] = '\\';
  }
  return WString(result);
}

}  // namespace kv::hbq::osdep
