// URL completion, machine aliases through the host, and the default process from dkhbq.ini.
#include "references/urlcompletion.h"

#include <cstring>

#include "base/dktypes.h"
#include "binding/hoststrings.h"
#include "binding/tagbindhost.h"
#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "exceptions/report.h"
#include "osdep/hostnames.h"
#include "osdep/paths.h"
#include "osdep/textfile.h"

namespace kv::dkhbq::refnum {

namespace ex = kv::hbq::exception;
namespace osdep = kv::hbq::osdep;
namespace tagbind = kv::hbq::dk::tagbind;

namespace {

const char16_t kLocalhost[] = u"localhost";

OrbelURL LocalRoot() { return OrbelURL(u"\\\\."); }

// Owns one host string.
class HostString {
 public:
  // Allocates a cleared 4-byte handle that host calls write into through Address, and disposes it
  // once on destruction; copying is deleted so no two owners dispose the same handle.
  HostString() : handle_(reinterpret_cast<LStrHandle>(tagbind::DSNewHClr(4))) {}
  ~HostString() {
    if (handle_) tagbind::DSDisposeHandle(reinterpret_cast<UHandle>(handle_));
  }
  HostString(const HostString&) = delete;
  HostString& operator=(const HostString&) = delete;
  LStrHandle* Address() { return &handle_; }
  LStrHandle Get() const { return handle_; }

 private:
  LStrHandle handle_;
};

// Folds only ASCII letters, so "[default]" and "library" match their upper-case words; a line
// shorter than word never matches.
bool StartsWithIgnoringCase(const String& line, const char* word) {
  size_t length = std::strlen(word);
  if (line.length() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    char a = line[i], b = word[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

// Only spaces and tabs are skipped; a position at or past the end comes back unchanged.
size_t SkipBlanks(const String& text, size_t pos) {
  while (pos < text.length() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  return pos;
}

}  // namespace

int32_t ResolveMachineAlias(const WString& alias, WString& machine, void* context) {
  // Set first so that on a host error the caller still holds the alias as machine.
  machine = alias;
  HostString aliasText;
  HostString resolved;
  kv::hbq::dk::WideStringToLStr(alias, aliasText.Address());
  int32_t contextValue = 0;
  // The context, when given, is read as a 32-bit value and handed to the host widened to a
  // pointer; a null context gives 0.
  if (context) std::memcpy(&contextValue, context, sizeof contextValue);
  int32_t error = tagbind::ResolveMachineAliasProgrammatic(
      reinterpret_cast<void*>(static_cast<intptr_t>(contextValue)), aliasText.Get(),
      resolved.Address());
  if (error != 0) return error;
  machine = kv::hbq::dk::WideStringFromLStr(resolved.Get());
  // Any spelling the platform counts as the local host becomes "localhost".
  if (osdep::IsLocalHost(machine)) {
    machine = WString(kLocalhost);
    return 0;
  }
  try {
    // The looked-up name is cut at its first '.', so "rig8.plant.example" would give "rig8"; if
    // the lookup throws NotResolvedException, the resolved text stays whole.
    String name = osdep::GetRemoteHostName(String(machine).c_str(), false);
    size_t dot = name.find('.');
    machine = WString(dot == String::npos ? name : name.substr(0, dot));
  } catch (const osdep::NotResolvedException&) {
  } catch (const ex::Exception& e) {
    // Other failures are reported, and the resolved text still stands with 0 returned.
    ex::ReportUnexpectedException(e, "ResolvePotentialURL", 61);
  } catch (const std::exception& e) {
    ex::ReportUnexpectedStdException(e, "ResolvePotentialURL", 61);
  }
  return 0;
}

int32_t ResolvePotentialURL(const WString& text, WString& machine, OrbelURL& url, void* context,
                            bool allowBareName) {
  // Valid URLs are sorted by element count and kind; text that only starts with "\\" is split by
  // hand; anything else is a syntax error.
  try {
    if (kv::hbq::IsValidOrbelURL(text)) {
      OrbelURL parsed(text);
      uint32_t count = parsed.ElementCount();
      int32_t kind = parsed.GetKind();
      // Checked before the kind, so any one-element URL goes under the default process when bare
      // names are allowed: "Pressure" gives "\\.\Dravik\Pressure".
      if (count == 1 && allowBareName) {
        machine = WString(kLocalhost);
        url = OrbelURL(WString(u"\\\\.\\") + GetDefaultProcessName());
        url.AppendPath(parsed, u'\\');
        return 0;
      }
      if (count >= 2 && kind == kv::hbq::kURLMachine) {
        // The host's code is not looked at here: an unresolved alias stays as the machine.
        ResolveMachineAlias(parsed[0].GetName(), machine, context);
        // Element 0 is the machine, so elements 1 to count-1 become a relative path under "\\.":
        // "\\Rig7\Plant\Pressure" gives "\\.\Plant\Pressure".
        OrbelURL rest(&parsed[1], &parsed[0] + count, kv::hbq::kURLRelative);
        url = LocalRoot();
        url.AppendPath(rest, u'\\');
        return 0;
      }
      if (count > 1 && kind == kv::hbq::kURLLocalMachine) {
        machine = WString(kLocalhost);
        url = parsed;
        return 0;
      }
      // Reached, for example, by a one-element URL when bare names are not allowed.
      return ex::kSyntaxErrorCode;
    }
    // Reached for text that is no valid URL but starts like a machine URL, such as
    // "\\Nowhere\\Plant" with its empty element; the alias runs up to the next backslash.
    if (text.length() >= 2 && text[0] == u'\\' && text[1] == u'\\') {
      size_t next = text.find(u'\\', 2);
      WString alias = text.substr(2, next == WString::npos ? WString::npos : next - 2);
      int32_t error = ResolveMachineAlias(alias, machine, context);
      if (error != 0) return error;
      // A machine alone names no variable.
      if (next == WString::npos) return ex::kSyntaxErrorCode;
      // The rest keeps its leading backslash; if it still does not parse, the URL constructor's
      // exception is turned into its code below.
      url = OrbelURL(WString(u"\\\\.") + text.substr(next));
      return 0;
    }
    return ex::kSyntaxErrorCode;
  } catch (const ex::Exception& e) {
    // Only foundation exceptions become return codes; others pass to the caller.
    return e.code();
  }
}

String LibraryLineValue(const String& line) {
  size_t start = 0;
  for (size_t i = 0; i < line.length(); ++i) {
    // The last separator anywhere in the line sets the start.
    if (line[i] == '/' || line[i] == '\\') start = i + 1;
  }
  size_t equals = line.find('=');
  // The '=' wins only when it lies after that separator: in "Library=C:\Program Files\Plant.lib"
  // the start stays after the last '\'.
  if (equals != String::npos && equals + 1 > start) start = equals + 1;
  // Without a usable '.', the last character, normally the line end, is left out.
  size_t end = line.length() == 0 ? 0 : line.length() - 1;
  for (size_t i = line.length(); i > 0; --i) {
    if (line[i - 1] == '.') {
      // Only the last '.' is looked at; when it lies before the start it is ignored rather than
      // searched past.
      if (i - 1 >= start) end = i - 1;
      break;
    }
  }
  // For "a.b=c" the start is 4 but the end is 1, giving an empty value.
  if (end < start) return String();
  start = SkipBlanks(line, start);
  if (end < start) return String();
  return line.substr(start, end - start);
}

WString DefaultProcessFromIni(const char* path, const WString& fallback) {
  // A Library line counts only inside a [DEFAULT] or [RUNNING] section; a later line in the same
  // section overwrites the earlier value.
  enum { kNone, kDefault, kRunning } state = kNone;
  String defaultLibrary;
  String runningLibrary;
  try {
    osdep::TextFile file(path, 0);
    for (;;) {
      String line = file.ReadLine();
      // An empty line from ReadLine is taken as the end of the file.
      if (line.empty()) break;
      line = line.substr(SkipBlanks(line, 0));
      if (StartsWithIgnoringCase(line, "[DEFAULT]")) {
        state = kDefault;
      } else if (StartsWithIgnoringCase(line, "[RUNNING]")) {
        state = kRunning;
      } else if (!line.empty() && line[0] == '[') {
        state = kNone;
      } else if (StartsWithIgnoringCase(line, "Library")) {
        if (state == kDefault) defaultLibrary = LibraryLineValue(line);
        if (state == kRunning) runningLibrary = LibraryLineValue(line);
      }
      // The first non-empty [RUNNING] value ends the read, so nothing after it can change the
      // answer.
      if (!runningLibrary.empty()) break;
    }
  } catch (const std::exception&) {
    // What was found before the failure stands.
  }
  if (!runningLibrary.empty()) return WString(runningLibrary);
  if (!defaultLibrary.empty()) return WString(defaultLibrary);
  return fallback;
}

WString GetDefaultProcessName() {
  WString fallback(u"Dravik");
  WString path = osdep::JoinPath(osdep::GetExeDirectory(), WString(u"dkhbq.ini"));
  // A missing file gives the fallback without an attempt to open it.
  if (!osdep::FileExists(path)) return fallback;
  return DefaultProcessFromIni(String(path).c_str(), fallback);
}

}  // namespace kv::dkhbq::refnum
