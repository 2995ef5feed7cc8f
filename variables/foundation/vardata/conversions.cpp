// VarData::ConvertTo: numbers, Unicode texts, empty dictionaries and FlexData.
#include <memory>
#include <utility>

#include "exceptions/exceptions.h"
#include "time/absolutetime.h"
#include "time/timetext.h"
#include "vardata/vardata.h"
#include "vardata/valuetext.h"

namespace kv::hbq {

namespace {

// This deleter releases the text that IDictionaryGuts::Text returns through wqd_free, even if
// building the WString throws.
struct LibraryMemoryFree {
  void operator()(void* memory) const { wqd_free(memory); }
};

WString NumberText(double value) {
  char text[32];
  FormatNumber(value, text, sizeof text);
  return WString(text);
}

WString AbsoluteTimeText(IValueGuts* object) {
  if (!object) return WString();
  AbsTime time;
  static_cast<ITimeGuts*>(object)->GetTime(&time);
  try {
    // A formatting failure becomes a fixed message instead of escaping from ConvertTo.
    return AbsTimeToString(time, nullptr, nullptr, 3, kZoneLocalRunTime, false, nullptr);
  } catch (const exception::Exception&) {
    return WString(u"Unable to display time value");
  }
}

WString UnicodeTextOf(const VarData& value) {
  switch (value.Kind()) {
    case VarData::kBoolean:
      return WString(value.ToBool() ? u"on" : u"off");
    case VarData::kNumber: {
      double number = value.ToDouble();
      // Property values are clamped and printed in hex. Other numbers are printed as decimal text.
      if (value.Representation() == VarData::kRepPropertyValue) {
        return HexTextWide(ClampToPropertyValue(number));
      }
      return NumberText(number);
    }
    case VarData::kInt64:
      return HexTextWide(value.Bits64());
    case VarData::kTimeValue:
      return NumberText(value.ToDouble());
    case VarData::kAnsiText: {
      String text = value.GetAnsiString();
      return WString(text);
    }
    case VarData::kRawBytes: {
      const uint8_t* bytes = nullptr;
      uint32_t length = 0;
      if (!value.GetRawBytes(bytes, length)) return WString();
      VarData text = VarData::MakeAnsi(reinterpret_cast<const char*>(bytes), length);
      return WString(text.GetAnsiString());
    }
    case VarData::kDictionary: {
      if (!value.Object()) return WString();
      std::unique_ptr<char16_t, LibraryMemoryFree> text(
          static_cast<IDictionaryGuts*>(value.Object())->Text());
      return WString(text.get());
    }
    case VarData::kAbsoluteTime:
      return AbsoluteTimeText(value.Object());
    default:
      return WString();
  }
}

}  // namespace

void VarData::ConvertTo(uint32_t target) {
  // Only the low 16 bits are compared with Kind and used to choose the conversion.
  target &= 0xFFFF;
  if (Kind() == target) return;
  VarData source(*this);
  // Host variants and FlexData are first reduced to a plain value. If that fails, source keeps the
  // original and conversion goes on from it. If the plain value already has the target kind, it is
  // taken as is.
  if (Kind() == kHostVariant || Kind() == kFlexData) {
    try {
      source = ToPlainValue();
    } catch (const exception::UnableToConvert&) {
    } catch (const exception::SyntaxError&) {
    }
    if (source.Kind() == target) {
      *this = std::move(source);
      return;
    }
  }
  // The result is built apart from *this, so any throw below leaves the value unchanged.
  VarData result;
  switch (target) {
    case kNumber:
      result = VarData(source.ToDouble(), kRepDouble);
      break;
    case kUnicodeText:
      result = VarData(UnicodeTextOf(source));
      break;
    case kDictionary:
      // Any source becomes a new empty dictionary. Its content is not carried over.
      result = NewDictionary();
      break;
    case kFlexData:
      result = Adopt(kFlexData, NewVarDataFlexDataFromVarData(&source));
      break;
    default:
      // Targets other than these four throw UnableToConvert.
      KV_THROW(exception::UnableToConvert());
  }
  *this = std::move(result);
}

}  // namespace kv::hbq
