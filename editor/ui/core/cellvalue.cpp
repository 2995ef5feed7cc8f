/*
 * Formats a cell value with std::to_chars into a 40-char buffer and widens each char; texts return
 * unchanged and null returns empty.
 */
#include "cellvalue.h"

#include <charconv>
#include <cmath>

namespace dk::gridedit {

std::u16string CellValue::toText() const {
  char buffer[40];
  std::to_chars_result end{};
  switch (m_value.index()) {
    case 1:
      return std::get<1>(m_value);
    case 2:
      end = std::to_chars(buffer, buffer + sizeof buffer, std::get<2>(m_value));
      break;
    case 3: {
      double d = std::get<3>(m_value);
      if (std::isnan(d)) return u"nan";
      if (std::isinf(d)) return d < 0 ? u"-inf" : u"inf";
      end = std::to_chars(buffer, buffer + sizeof buffer, d);
      break;
    }
    default:
      return {};
  }
  // to_chars writes only ASCII digits, signs, points and exponents, so widening each char keeps
  // the text.
  return std::u16string(buffer, end.ptr);
}

}  // namespace dk::gridedit
