// Test helpers: scripts through the lexer, the filter or the whole driver on the core's zone.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/dktypes.h"
#include "hostmemory.h"

namespace numora::testing {

struct Lexeme {
  int32 type;
  std::string text;
  bool operator==(const Lexeme&) const = default;
};

// Every token up to and including EOF, from the lexer alone or through the filter.
std::vector<Lexeme> LexerTokens(std::string_view script);
std::vector<Lexeme> FilteredTokens(std::string_view script);

// The manager core's handle functions, standing in for the host's.
const HostMemory& CoreMemory();

struct ParseOutcome {
  int32 code = 0;
  int32 negatedCode = 0;
  std::string tree;
  std::string comment;
  std::string error;
  uint8 functionFlag = 0;
  std::vector<uint8> table;  // the node table's bytes
};

// parsegen with every output, on fresh handles that it frees again.
ParseOutcome ParseAll(std::string_view script);

// The text of a host string handle.
std::string HandleText(LStrHandle h);

// A value of type T read from unaligned bytes, as the host reads a node table.
template <class T>
T Get(const uint8* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace numora::testing
