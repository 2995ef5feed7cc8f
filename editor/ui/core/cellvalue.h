// The value of one table cell: null, a text, an integer or a double. Equality is sensitive to
// the kind: the integer 1 and the text "1" differ.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace dk::gridedit {

class CellValue {
 public:
  CellValue() = default;
  CellValue(std::u16string text) : m_value(std::move(text)) {}
  CellValue(const char16_t* text) : m_value(std::u16string(text)) {}
  CellValue(int64_t number) : m_value(number) {}
  CellValue(double number) : m_value(number) {}

  bool isNull() const { return m_value.index() == 0; }
  bool isText() const { return m_value.index() == 1; }
  bool isInteger() const { return m_value.index() == 2; }
  bool isDouble() const { return m_value.index() == 3; }

  // The text of a text value in place; null for every other kind.
  const std::u16string* textIfText() const { return std::get_if<std::u16string>(&m_value); }

  // Makes the value the text, in place: a text value's room is reused. Any other value
  // becomes an empty text (which cannot fail) that takes the text: in its own room when it
  // fits there, else as a copy of the text's own length.
  void setText(const std::u16string& text) {
    if (std::u16string* own = std::get_if<std::u16string>(&m_value)) {
      *own = text;
      return;
    }
    std::u16string& own = m_value.emplace<std::u16string>();
    if (text.size() <= own.capacity()) {
      own.assign(text);
    } else {
      own = std::u16string(text);
    }
  }

  // The text form: a text as it is, an integer in decimal, a double in its shortest form that
  // reads back to the same value ("nan", "inf", "-inf" for the special values); "" for null.
  std::u16string toText() const;

  friend bool operator==(const CellValue&, const CellValue&) = default;

 private:
  std::variant<std::monostate, std::u16string, int64_t, double> m_value;
};

}  // namespace dk::gridedit
