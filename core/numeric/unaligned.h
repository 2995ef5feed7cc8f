// Reads and writes of a value of any numeric type at an address of any alignment.
#pragma once

#include <cstring>

namespace dk::numeric {

template <typename T>
T ReadAs(const void* src) {
  T v;
  std::memcpy(&v, src, sizeof v);
  return v;
}

template <typename T>
void WriteAs(T v, void* dst) {
  std::memcpy(dst, &v, sizeof v);
}

}  // namespace dk::numeric
