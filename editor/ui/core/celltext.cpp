// Conversions between a column's cell texts and the host's: Boolean and hex columns differ.
#include "celltext.h"

#include <utility>

#include "numbertext.h"
#include "uiplatform.h"

namespace dk::gridedit {

// The Boolean check comes first, so a Boolean column never takes the hex path. A hex column reads
// the host text as decimal and shows it as the translated "0x" prefix followed by hex digits.
const std::u16string& CellTextOf(const PropertyInfo& info, const std::u16string& hostText,
                                 std::u16string& converted) {
  if (info.editorKind() == EditorKind::Boolean) return BooleanCellText(info, hostText);
  if (info.isHex()) {
    int64_t value = 0;
    ReadInteger(hostText, 10, value);
    converted = Ui().translate(u"0x");
    AppendHexDigits(value, converted);
    return converted;
  }
  return hostText;
}

bool HostTextOf(const PropertyInfo& info, std::u16string cellText, std::u16string& out) {
  if (info.editorKind() == EditorKind::Boolean) {
    // Any cell text other than exactly the true text, including a different letter case, becomes
    // "False".
    out = cellText == info.trueText() ? u"True" : u"False";
    return true;
  }
  if (info.isHex()) {
    int64_t value = 0;
    // Hex cell texts read in base 16 and go to the host in decimal. A text that does not read
    // returns false and leaves out unchanged.
    if (!ReadInteger(cellText, 16, value)) return false;
    out = DecimalText(value);
    return true;
  }
  out = std::move(cellText);
  return true;
}

}  // namespace dk::gridedit
