// Reading a value through nested dictionaries by a path of numeric key ids.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::hbq {

class VarData;

// The value stored under the last id of path inside the groups that the other ids name, or
// null when a group or the key is missing or a value on the way is not a dictionary. Nothing
// is copied or cloned: each step is one dictionary lookup.
const VarData* FindValueAtKeyPath(const VarData& dictionary, const uint32_t* path, size_t length);

}  // namespace kv::hbq
