// The property table: the property object of every host property id served through the
// property dictionary, built once when the library loads and only read afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "properties/monadproperty.h"

namespace kv::dkhbq::refnum {

class PropertyTable {
 public:
  // Holds one reference to property under id.
  void Add(int32_t id, IMonadProperty* property);
  // The object of id's row, or null when the table has none.
  IMonadProperty* Find(int32_t id) const;
  size_t size() const { return rows_.size(); }

 private:
  std::map<int32_t, PropertyRef> rows_;
};

// Fills table with every row: the variable's own properties, its switches and the nine alarm
// blocks.
void BuildPropertyTable(PropertyTable& table);

}  // namespace kv::dkhbq::refnum
