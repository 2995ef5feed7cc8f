// Windows file names of paths: element validation, the name itself, and the resolution of
// shortcut files met along it.
#undef DK_UNIT
#define DK_UNIT "FileMgr"

#include <cstring>
#include <string>

#include "diagnostics/debugstream.h"
#include "files/filemanager.h"
#include "paths/fpath.h"
#include "strings/bytestring.h"

namespace {

// Tests the last four of the first length bytes, so a prefix of a longer name can be tested; |0x20
// folds an ASCII capital to lower case, 'L' (0x4C) becoming 'l' (0x6C).
bool EndsWithLnk(const char* text, size_t length) {
  if (length < 4) return false;
  const char* tail = text + length - 4;
  return tail[0] == '.' && (tail[1] | 0x20) == 'l' && (tail[2] | 0x20) == 'n' && (tail[3] | 0x20) == 'k';
}

bool EqualsIgnoringCase(const uint8* name, size_t length, const char* device) {
  return RangeCaseCmp(reinterpret_cast<const char*>(name), static_cast<int32>(length), device,
                      static_cast<int32>(std::strlen(device))) == 0;
}

// The whole element must match, so "console", "com" and "nul." are not devices; COM and LPT need
// exactly four bytes ending in a digit, which rules out "com10".
bool IsDeviceName(const uint8* name, size_t length) {
  for (const char* device : {"AUX", "CLOCK$", "CON", "NUL", "PRN"}) {
    if (EqualsIgnoringCase(name, length, device)) return true;
  }
  return length == 4 && (EqualsIgnoringCase(name, 3, "COM") || EqualsIgnoringCase(name, 3, "LPT")) &&
         name[3] >= '0' && name[3] <= '9';
}

// An element longer than 255 bytes, or one holding a zero byte, cannot be said in a Windows
// name: cut short, it would name another file.
bool UsableInAName(const PathItemElement* e) {
  return e && e->name.size() <= 255 && e->name.find('\0') == std::string::npos;
}

bool Exists(const char* name) { return dk::osfiles::Attributes(name) != dk::osfiles::kInvalidAttributes; }

}  // namespace

// name is a length-prefixed string; out, when given, must already hold a C string, and each bad
// character is appended to it, repeats included.
int32 FValidateNameChars(ConstPStr name, char* out) {
  if (!name) return 0;
  const uint8* chars = name + 1;
  const size_t length = name[0];
  int32 flags = 0;
  if (length > 0 && chars[length - 1] == '.') flags |= kFNameTrailingDot;
  size_t outLength = out ? std::strlen(out) : 0;
  for (size_t i = 0; i < length; ++i) {
    const uint8 c = chars[i];
    // strchr finds the terminator when c is 0, so zero bytes are excluded here; UsableInAName
    // keeps them out of names instead.
    if (std::strchr(":\"<>|*?/\\", c) && c != 0) {
      flags |= kFNameBadChars;
      if (out) {
        out[outLength++] = static_cast<char>(c);
        out[outLength] = '\0';
      }
    }
  }
  if (IsDeviceName(chars, length)) flags |= kFNameDevice;
  return flags;
}

MgErr FPathToOSName(Path path, char* name, int32 resolve) {
  if (!name) return kArgErr;
  name[0] = '\0';
  if (!FPathIsAbsolute(path) || FPathElementCount(path) < 1) return kArgErr;
  const int32 count = FPathElementCount(path);
  uint8 element[256];
  if (!UsableInAName(path->ElementAt(0)) || FElementName(path, 0, element) != kNoErr) return kArgErr;
  std::string text;
  if (FPathKind(path) == kFAbsPath) {
    const uint8 drive = element[1];
    // The first element of a drive path must be exactly one letter: "CC:\x" fails here.
    if (element[0] != 1 || !((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) return kArgErr;
    text = {static_cast<char>(drive), ':'};
  } else {
    text.assign(reinterpret_cast<const char*>(element + 1), element[0]);
  }
  // A lone drive or share gets a trailing backslash: "c:" becomes "c:\".
  if (count == 1) text += '\\';
  // running is the length the name will have: the one-letter drive counts 2 for "C:", and each
  // later element adds its length plus its backslash, so "C:\" with 200 and then 55 characters
  // reaches 259 and fits, while with 56 it reaches 260 and fails.
  int32 running = element[0] + 1;
  for (int32 i = 1; i < count; ++i) {
    if (!UsableInAName(path->ElementAt(i))) return kArgErr;
    // Any flag refuses the element, a trailing dot as much as a bad character or a device name;
    // the first element is not checked this way.
    if (FElementName(path, i, element) != kNoErr || FValidateNameChars(element, nullptr) != 0) return kArgErr;
    running += element[0] + 1;
    if (running >= kOSNameSize) {
      // No Windows call has failed; the name is simply too long for the system.
      dk::osfiles::SetLastError(dk::osfiles::kErrorFilenameTooLong);
      return FMErrFromLastError();
    }
    text += '\\';
    text.append(reinterpret_cast<const char*>(element + 1), element[0]);
  }
  // Catches what running misses, such as the backslash added to a one-element name.
  if (text.size() >= static_cast<size_t>(kOSNameSize)) {
    dk::osfiles::SetLastError(dk::osfiles::kErrorFilenameTooLong);
    return FMErrFromLastError();
  }
  std::memcpy(name, text.c_str(), text.size() + 1);
  if (resolve) {
    for (size_t i = 0; i <= text.size(); ++i) {
      // Resolution runs only when the whole name, or a prefix ending at a backslash, ends in
      // ".lnk".
      if ((i == text.size() || text[i] == '\\') && EndsWithLnk(text.c_str(), i)) {
        ResolveShortCutsInPath(name);
        break;
      }
    }
  }
  return kNoErr;
}

int32 Win32ResolveShortCut(char* name, int32 state) {
  if (!name) return 0;
  if (state < 0 || state > 2) DK_DEBUG(kDbgSevWarn) << "Bogus Value";
  const size_t length = std::strlen(name);
  bool appended = false;
  if (!EndsWithLnk(name, length)) {
    // State 1 never appends ".lnk", 2 always tries it, and 0 tries it only when the name itself
    // does not exist; names under four bytes always try it.
    if (length >= 4 && (state == 1 || (state != 2 && Exists(name)))) return 0;
    if (length + 4 >= static_cast<size_t>(kOSNameSize)) return 0;
    std::memcpy(name + length, ".lnk", 5);
    if (!Exists(name)) {
      name[length] = '\0';
      return 0;
    }
    appended = true;
  }
  const int32 resolved = dk::osfiles::ResolveShortcutFile(name);
  // An unresolved shortcut leaves the caller's name as it came.
  if (!resolved && appended) name[length] = '\0';
  return resolved;
}

// Each prefix before a backslash is resolved in turn and its target spliced in, the scan going on
// after it; the name is written back only when something changed and the result fits.
int32 ResolveShortCutsInPath(char* name) {
  if (!name) return 0;
  std::string work = name;
  bool changed = false;
  char piece[kOSNameSize + 4];
  for (size_t i = 0; i < work.size(); ++i) {
    if (work[i] != '\\') continue;
    if (i >= static_cast<size_t>(kOSNameSize)) break;
    std::memcpy(piece, work.data(), i);
    piece[i] = '\0';
    if (!Win32ResolveShortCut(piece, 0)) continue;
    size_t n = std::strlen(piece);
    // A target ending in a backslash, such as a drive root, loses it, so the splice does not
    // double the separator.
    if (n > 0 && piece[n - 1] == '\\') --n;
    work.replace(0, i, piece, n);
    i = n;
    changed = true;
  }
  if (work.size() < static_cast<size_t>(kOSNameSize)) {
    std::memcpy(piece, work.c_str(), work.size() + 1);
    if (Win32ResolveShortCut(piece, 0)) {
      work = piece;
      changed = true;
    }
  }
  if (!changed || work.size() >= static_cast<size_t>(kOSNameSize)) return 0;
  std::memcpy(name, work.c_str(), work.size() + 1);
  return 1;
}
