// Reading a host variant's type descriptor and big-endian flattened data into a plain VarData.
#pragma once

#include <cstddef>
#include <cstdint>

#include "coretypes/stringbase.h"

namespace kv::hbq {

class VarData;

// Arrays nested deeper than this are refused with UnableToConvert.
constexpr int kMaxHostDataNesting = 32;

// Reads one descriptor (16-bit words in the machine's order) and its data, moving both cursors
// past what was read, and hands back the name the descriptor carries (empty when none). A read
// beyond either end raises SyntaxError with an empty text; a type the conversion does not take
// raises UnableToConvert. out is only written once the whole value has been read.
void DKVariantToVarData(VarData& out, const uint16_t*& descriptor, const uint16_t* descriptorEnd,
                        const uint8_t*& data, const uint8_t* dataEnd, String& name);

// How deep the reader is in nested arrays, and how many more values it may make: every value
// but a void takes at least one byte of data, so one value per byte (and one more) is as many
// as well-formed data can hold; voids beyond that raise SyntaxError.
struct HostReadState {
  int depth = 0;
  size_t valuesLeft = 0;
};

// The value of one host type code, read from the type-specific descriptor words and the data.
VarData ReadDKValue(uint8_t typeCode, const uint16_t*& descriptor, const uint16_t* descriptorEnd,
                    const uint8_t*& data, const uint8_t* dataEnd, HostReadState& state);

}  // namespace kv::hbq
