// codepacker: packs a compiled external-code library into a Dravik code-resource file.
#include <cstdio>
#include <cstdlib>

#include "packoptions.h"
#include "services/appname.h"

int main(int argc, char** argv) {
  SetApplicationName("codepacker");
  const int32 result = PackerMain(argc, argv);
  // The managers are never stopped: the process ends with them running, without tearing down
  // their static tables (which would report them as never disposed).
  std::fflush(nullptr);
  std::_Exit(result);
}
