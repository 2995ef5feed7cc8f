// ParseScript: one parse of a host string into the outputs the host asked for.
#pragma once

#include <string>

#include "base/dktypes.h"
#include "hostmemory.h"

namespace numora {

// The outputs of one parse; a null pointer is an output not asked for. The script, code and
// negated code pointers must be valid whenever the script is not empty.
struct ParseRequest {
  LStrHandle* script = nullptr;
  LStrHandle* treeText = nullptr;
  LStrHandle* commentText = nullptr;
  int32* code = nullptr;
  int32* negatedCode = nullptr;
  LStrHandle* errorText = nullptr;
  uint8* functionFlag = nullptr;
  DSHandle* nodeTable = nullptr;
};

// The code of a standard exception, and of any failure the exception table does not name.
constexpr int32 kStandardExceptionCode = 14;

// The stack the parse runs on, whatever the caller's thread has.
constexpr size_t kParseStackBytes = size_t{32} << 20;

// The code and text the driver reports for the exception being handled (call only inside a
// catch block): the first matching entry of its exception table.
struct ParseFailure {
  int32 code;
  std::string text;
};
ParseFailure CurrentParseFailure();

// Runs the parse on a stack of kParseStackBytes and writes the outputs. Never throws.
void ParseScript(const ParseRequest& request, const HostMemory& host) noexcept;

}  // namespace numora
