// codepacker's command line, the start of the managers it needs, and its exit codes.
#include <cstring>
#include <string>

#include "memory/memory.h"
#include "paths/currentfolder.h"
#include "paths/fpath.h"
#include "services/memoryfull.h"
#include "services/services.h"
#include "strings/cstr.h"
#include "packoptions.h"
#include "typedname.h"

// The one set of options for the run. It is reset at the start of PackerMain, and the build
// routines read and extend it.
PackOptions gPackOptions;

namespace {

// Printed after most command-line errors. PackerPrintLine adds a newline at its end, which is why
// the tests' copy ends in two.
constexpr char kUsage[] =
    "# Usage - codepacker -c <code name> [<any of the following arguments>]\n"
    "\t-t <type>\tType of external code\n"
    "\t-d <directory>\tGive directory of the code\n"
    "\t-v <version>\tSet the DKSB version\n"
    "\t-r <resource file>\n"
    "\t-vi <vi>\n";

// The default directory text: the current folder with a backslash; it lives for the run.
std::string gCurrentFolder;

// The returned pointer points into gCurrentFolder and stays valid until the next call.
const char* CurrentFolderWithSeparator() {
  // The folder is read into a buffer that grows until it fits: no fixed length limit.
  std::string buffer(260, '\0');
  for (;;) {
    // Any zero return is retried with a doubled buffer: 260, 520, … up to 66560 bytes. Once a try
    // at 65536 bytes or more fails, the folder is given up.
    const uint32 length = CurrentFolderText(buffer.data(), static_cast<uint32>(buffer.size()));
    if (length > 0) {
      buffer.resize(length);
      break;
    }
    if (buffer.size() >= (1u << 16)) {
      buffer.clear();
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  // An empty folder leaves just "\", which PackerMain takes as no default directory.
  gCurrentFolder = buffer + "\\";
  return gCurrentFolder.c_str();
}

// Matches an argument against a lowercase option, folding ASCII case in the argument only. "-VI"
// matches "-vi", but "-v" does not, because both strings must end together.
bool OptionIs(const char* arg, const char* option) {
  for (; *arg && *option; ++arg, ++option) {
    const char c = (*arg >= 'A' && *arg <= 'Z') ? static_cast<char>(*arg - 'A' + 'a') : *arg;
    if (c != *option) return false;
  }
  return *arg == 0 && *option == 0;
}

// Cuts the text at 255 bytes; names longer than 251 are rejected later in PackerMain.
void SetCodeName(const char* text) {
  const size_t length = std::strlen(text);
  const uint8 n = static_cast<uint8>(length > 255 ? 255 : length);
  gPackOptions.codeName[0] = n;
  std::memcpy(gPackOptions.codeName + 1, text, n);
}

// Pads to four characters with spaces and drops one leading quote. "'X" gives "X   ", and "'DRVR'"
// gives "DRVR" because the closing quote lies past the fourth byte. Case is kept, so "cin" stays
// "cin ".
void SetCodeType(const char* value) {
  std::memset(gPackOptions.codeType, ' ', 4);
  if (*value == '\'') ++value;
  const size_t length = std::strlen(value);
  std::memcpy(gPackOptions.codeType, value, length < 4 ? length : 4);
}

int32 UsageError(const char* programName) {
  PackerUsage(programName);
  return 1;
}

}  // namespace

// The text is passed through PackerWindowsName, and FTextToPath parses the result.
MgErr PackerTextToPath(const char* text, Path* out) {
  const std::string name = PackerWindowsName(text);
  return FTextToPath(name.c_str(), StrLen(name.c_str()), out);
}

void PackerUsage(const char* programName) { DBPrintf("%s", kUsage); }

// The scan stops at its first error. The checks after it run in a fixed order — missing value,
// name, name length, type, directory — so only the first problem is reported. The managers start
// only once the command line has passed every check.
int32 PackerMain(int32 argc, char** argv) {
  const char* me = argc > 0 && argv[0] ? argv[0] : "codepacker";
  // Reset, so that each call in the same process, as the tests make, starts from the defaults.
  gPackOptions = PackOptions{};
  gPackOptions.directoryText = CurrentFolderWithSeparator();
  // Without a readable current folder there is no default directory: "-d" must give one.
  if (gCurrentFolder.size() == 1) gPackOptions.directoryText = nullptr;

  const char* lastOption = nullptr;
  bool directoryMissing = false;
  for (int32 i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A bare argument is the code name, just as with "-c".
    if (arg[0] != '-') {
      if (gPackOptions.codeName[0] != 0) {
        DBPrintf("%s: multiple name arguments not allowed \"%s\".", me, arg);
        return 1;
      }
      SetCodeName(arg);
      continue;
    }
    // Every known option takes a value. Anything else starting with '-', even "-" alone, is an
    // error.
    const bool takesValue = OptionIs(arg, "-v") || OptionIs(arg, "-vi") || OptionIs(arg, "-c") ||
                            OptionIs(arg, "-d") || OptionIs(arg, "-r") || OptionIs(arg, "-t");
    if (!takesValue) {
      DBPrintf("%s: \"%s\" is not an option.", me, arg);
      return UsageError(me);
    }
    // A last option without a value ends the scan. For "-d" this is reported later as a missing
    // directory rather than a missing value.
    if (i + 1 >= argc) {
      // "-d" alone leaves no directory, which the checks after the scan report.
      if (OptionIs(arg, "-d")) {
        directoryMissing = true;
        break;
      }
      lastOption = arg;
      break;
    }
    const char* value = argv[++i];
    // The version is checked to be one character and is not kept.
    if (OptionIs(arg, "-v")) {
      if (std::strlen(value) != 1) {
        DBPrintf("%s: version must be one digit \"%s\".", me, value);
        return 1;
      }
    } else if (OptionIs(arg, "-vi")) {
      gPackOptions.programFileText = value;
    } else if (OptionIs(arg, "-c")) {
      if (gPackOptions.codeName[0] != 0) {
        DBPrintf("%s: multiple name arguments not allowed \"%s\".", me, arg);
        return 1;
      }
      SetCodeName(value);
    } else if (OptionIs(arg, "-d")) {
      gPackOptions.directoryText = value;
    } else if (OptionIs(arg, "-r")) {
      gPackOptions.resourceFileText = value;
    } else {
      // The only remaining option is "-t".
      SetCodeType(value);
    }
  }
  if (lastOption) {
    DBPrintf("%s: option \"%s\" needs a value.", me, lastOption);
    return UsageError(me);
  }
  if (directoryMissing) gPackOptions.directoryText = nullptr;

  if (gPackOptions.codeName[0] == 0) {
    DBPrintf("%s: needs a -c [code name] option", me);
    return UsageError(me);
  }
  if (gPackOptions.codeName[0] > kPackerMaxNameLength) {
    DBPrintf("%s: code name longer than %ld characters", me, kPackerMaxNameLength);
    return UsageError(me);
  }
  if (std::memcmp(gPackOptions.codeType, "CIN ", 4) != 0 && std::memcmp(gPackOptions.codeType, "DRVR", 4) != 0) {
    if (std::memcmp(gPackOptions.codeType, "DKSB", 4) == 0)
      DBPrintf("%s: External subroutines are no longer supported", me);
    else
      DBPrintf("%s: has an unrecognized type '%.4s'", me, gPackOptions.codeType);
    return UsageError(me);
  }
  if (!gPackOptions.directoryText) {
    DBPrintf("%s: needs a -d [code directory] option", me);
    return UsageError(me);
  }

  InstallMemoryFullRecorder();
  if (gMemoryManagerService.Start() != kNoErr) {
    DBPrintf("%s: not enough memory", me);
    return 1;
  }
  gPathManagerService.Start();
  gFileManagerService.Start();
  gResourceManagerService.Start();

  // The "-vi" path is made here, after the path manager has started. The directory and "-r" paths
  // are made by the build when first needed.
  if (gPackOptions.programFileText &&
      PackerTextToPath(gPackOptions.programFileText, &gPackOptions.programFilePath) != kNoErr) {
    DBPrintf("%s: FTextToPath error", me);
    return 1;
  }
  const int32 result = PackerBuild();
  if (result != 0) {
    DBPrintf("%s: error building resource file: %ld", me, result);
    return 2;
  }
  return 0;
}
