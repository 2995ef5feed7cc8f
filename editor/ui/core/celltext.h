// A column's cell texts beside the host's property texts: conversions and equality.
#pragma once

#include <string>
#include <string_view>

#include "numbertext.h"
#include "propertymanager.h"

namespace dk::gridedit {

// Equality of two texts, lengths first (the general comparison orders them before it tells
// equality).
inline bool SameChars(const std::u16string& a, const std::u16string& b) {
  return std::u16string_view(a) == std::u16string_view(b);
}

// A Boolean column's cell text for a host text: its true text for any letter case of "true",
// else its false text.
inline const std::u16string& BooleanCellText(const PropertyInfo& info,
                                             const std::u16string& hostText) {
  return IsTrueText(hostText) ? info.trueText() : info.falseText();
}

// A host text as the column's cell text: the text itself, the column's own true or false
// text, or (a hexadecimal column) a text built in converted.
const std::u16string& CellTextOf(const PropertyInfo& info, const std::u16string& hostText,
                                 std::u16string& converted);

// A cell text as the host's text; false when it does not read as the column's number.
bool HostTextOf(const PropertyInfo& info, std::u16string cellText, std::u16string& out);

}  // namespace dk::gridedit
