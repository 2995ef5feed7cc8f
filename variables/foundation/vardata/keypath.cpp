// Reading a value through nested dictionaries by a path of numeric key ids.
#include "vardata/keypath.h"

#include "vardata/vardata.h"

namespace kv::hbq {

const VarData* FindValueAtKeyPath(const VarData& dictionary, const uint32_t* path, size_t length) {
  const VarData* current = &dictionary;
  for (size_t i = 0; i < length; ++i) {
    if (current->Kind() != VarData::kDictionary || !current->Object()) return nullptr;
    current = current->Lookup(VarData(static_cast<double>(path[i]), VarData::kRepDouble));
    if (!current) return nullptr;
  }
  return length ? current : nullptr;
}

}  // namespace kv::hbq
