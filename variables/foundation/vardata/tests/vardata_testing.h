// Test helper shared by the value tests.
#pragma once

#include <cstdint>

#include "vardata/vardata.h"

namespace kv::hbq {

// A number value in the given representation (double by default).
inline VarData Number(double value, uint32_t representation = VarData::kRepDouble) {
  return VarData(value, representation);
}

}  // namespace kv::hbq
