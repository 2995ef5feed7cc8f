// A program that meets the host as a library does: it binds host functions through one of
// the libraries' name tables and calls them. Built twice: plain, and exporting the stand-in
// engine's functions so that the program itself is the host.
//
// hostprobe <tagbind|numora|gridedit> [load=<library>]... [post]
// Prints, for each call, the function's name and where it was resolved (main, dkrt, dkffrt);
// a fatal stop prints "Fatal Error: <text>" and ends the process through the real exit path.
#include <cstdio>
#include <cstring>
#include <string>

#include "binding/hostbinding.h"
#include "binding/numorahost.h"
#include "binding/tagbindhost.h"
#include "binding/tests/hostprocess.h"

namespace {

using namespace kv::hbq::dk;
using kv::hbq::osdep::FindLoadedModule;
using kv::hbq::osdep::FindSymbol;
using kv::hbq::osdep::MainProgramModule;

void PrintFatal(const char* text, const char* caption, std::uint32_t) {
  std::printf("%s: %s\n", caption, text);
  std::fflush(stdout);
}

const char* Where(const char* name, void* address) {
  if (address == FindSymbol(MainProgramModule(), name)) return "main";
  if (address == FindSymbol(FindLoadedModule("dkrt.dll"), name)) return "dkrt";
  if (address == FindSymbol(FindLoadedModule("dkffrt.dll"), name)) return "dkffrt";
  return "elsewhere";
}

template <typename F>
void Report(F& function) {
  std::printf("%s %s\n", function.Name(), Where(function.Name(), function.Address()));
  std::fflush(stdout);
}

// The bindings of the three lookups: Tagbind's and NumoraFront's tables, and one cell of the
// lookup that Gridedit uses.
HostBinding gGridedit(HostLookup::kMainOrEitherEngine);
HostFunction<host::DSNewHClrFn> gGrideditNewHClr(gGridedit, "DSNewHClr");
HostFunction<host::DSDisposeHandleFn> gGrideditDispose(gGridedit, "DSDisposeHandle");

template <typename New, typename Dispose>
int NewAndDispose(New& make, Dispose& dispose) {
  UHandle handle = make(4);
  Report(make);
  if (!handle) return 2;
  dispose(handle);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 3;
  SetFatalCalls({&PrintFatal, DefaultFatalCalls().end});
  bool post = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strncmp(argv[i], "load=", 5) == 0) {
      if (!testing::LoadLibraryAt(argv[i] + 5)) {
        std::printf("cannot load %s\n", argv[i] + 5);
        return 4;
      }
    } else if (std::strcmp(argv[i], "post") == 0) {
      post = true;
    }
  }
  std::string library = argv[1];
  int result = 3;
  if (library == "tagbind") {
    result = NewAndDispose(tagbind::DSNewHClr, tagbind::DSDisposeHandle);
    if (post) {
      MgErr err = tagbind::PostDKUserEvent(0, nullptr);
      Report(tagbind::PostDKUserEvent);
      std::printf("PostDKUserEvent answered %d\n", static_cast<int>(err));
    }
  } else if (library == "numora") {
    result = NewAndDispose(numora::DSNewHandle, numora::DSDisposeHandle);
  } else if (library == "gridedit") {
    result = NewAndDispose(gGrideditNewHClr, gGrideditDispose);
  }
  return result;
}
