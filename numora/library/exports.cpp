// NumoraFront's exports: the parse entry points over the host's bound memory functions.
#include <cstdint>

#include "base/dktypes.h"
#include "binding/numorahost.h"
#include "driver.h"

namespace {

namespace host = kv::hbq::dk::numora;

// Thin wrappers over the host binding's memory functions, so that the table below can hold plain
// function pointers.
DSHandle NewHandle(uint32 size) { return host::DSNewHandle(size); }
MgErr SetHandleSize(DSHandle h, uint32 size) { return host::DSSetHandleSize(h, size); }
MgErr CheckHandle(DSHandle h) { return host::DSCheckHandle(h); }
MgErr DisposeHandle(DSHandle h) { return host::DSDisposeHandle(h); }
void MoveBlock(const void* source, void* destination, size_t count) {
  host::MoveBlock(source, destination, count);
}

// Aggregate initialization is positional: the five wrappers must stay in the order of HostMemory's
// members.
constexpr numora::HostMemory kHostMemory{NewHandle, SetHandleSize, CheckHandle, DisposeHandle,
                                         MoveBlock};

// The front end's version number.
constexpr uint32 kVersion = 0x01508000;

}  // namespace

extern "C" {

void parse(LStrHandle* script, int32* code, int32* negatedCode, LStrHandle* errorText,
           uint8* functionFlag) {
  // Set field by field: treeText, commentText and nodeTable are not assigned here and keep
  // whatever ParseRequest's own definition gives them.
  numora::ParseRequest request;
  request.script = script;
  request.code = code;
  request.negatedCode = negatedCode;
  request.errorText = errorText;
  request.functionFlag = functionFlag;
  numora::ParseScript(request, kHostMemory);
}

void parsegen(LStrHandle* script, LStrHandle* treeText, LStrHandle* commentText, int32* code,
              int32* negatedCode, LStrHandle* errorText, uint8* functionFlag,
              DSHandle* nodeTable) {
  // Positional aggregate initialization: reordering ParseRequest's members would pair these
  // pointers with the wrong fields.
  numora::ParseRequest request{script, treeText,  commentText,  code,
                               negatedCode, errorText, functionFlag, nodeTable};
  numora::ParseScript(request, kHostMemory);
}

void getVersion(uint32* version) {
  // A null pointer is ignored.
  if (version) *version = kVersion;
}

void emptyFunction() {}

void SetDKRTModule(void* module) { host::gBinding.SetModule(module); }

}  // extern "C"
