// VarData::ConvertTo and the value texts: numbers, texts, dictionaries and FlexData.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "exceptions/exceptions.h"
#include "flexdata/flexdata.h"
#include "time/absolutetime.h"
#include "vardata/valuetext.h"
#include "vardata/vardata.h"
#include "vardata/tests/vardata_testing.h"
#include "zevurov_testing.h"

namespace kv::hbq {
namespace {

// Takes the value by copy, so the caller's value stays unconverted; the kind check catches a
// ConvertTo that returns without making text, before GetWideString is called on it.
WString TextOf(VarData value) {
  value.ConvertTo(VarData::kUnicodeText);
  EXPECT_EQ(value.Kind(), VarData::kUnicodeText);
  return value.GetWideString();
}

TEST(ValueText, UnicodeTextsOfEveryKind) {
  // The zero in the middle shows that raw bytes become text by their length, not up to the first
  // zero byte.
  const uint8_t bytes[] = {'a', 0, 'b'};
  // The size word declares 8 bytes while only two words follow, so the host reader fails on it;
  // the case below expects empty text rather than an exception from that failure.
  const uint16_t badDescriptor[] = {8, 0x03};
  // 1000000 and 0.00001 switch to exponent form while 123456 and 0.0001 stay plain; representation
  // 8 prints eight hex digits after clamping to 0 through 0xFFFFFFFF, with -1 and NaN giving 0;
  // the count64 and int32 kinds give empty text.
  struct Case {
    const char* name;
    VarData value;
    const char16_t* text;
  } cases[] = {
      {"1000000", Number(1000000), u"1E+6"},
      {"123456", Number(123456), u"123456"},
      {"0.0001", Number(0.0001), u"0.0001"},
      {"0.00001", Number(0.00001), u"1E-5"},
      {"-2.5", Number(-2.5), u"-2.5"},
      {"1e100", Number(1e100), u"1E+100"},
      {"float", Number(1.5, VarData::kRepFloat), u"1.5"},
      {"property 10", Number(10, 8), u"0x0000000A"},
      {"property -1", Number(-1, 8), u"0x00000000"},
      {"property 2^32", Number(4294967296.0, 8), u"0xFFFFFFFF"},
      {"property NaN", Number(std::numeric_limits<double>::quiet_NaN(), 8), u"0x00000000"},
      {"true", VarData::MakeBoolean(true), u"on"},
      {"false", VarData::MakeBoolean(false), u"off"},
      {"int64 -1", VarData::MakeInt64(-1), u"0xFFFFFFFFFFFFFFFF"},
      {"count64", VarData::MakeCount64(5), u""},
      {"int32", VarData::MakeInt32(5), u""},
      {"empty", VarData(), u""},
      {"ansi", VarData("abc"), u"abc"},
      {"time value",
       VarData::Adopt(VarData::kTimeValue, [] {
         // Built inside a lambda so Adopt receives the new object with the one reference the
         // factory gives it; its text is the number the time was made from, 2.5.
         AbsTime t(2.5);
         return NewVarDataTimeValue(&t);
       }()),
       u"2.5"},
      {"unreadable host variant",
       VarData::Adopt(VarData::kHostVariant, NewVarDataDKVariant(badDescriptor, 2, nullptr, 0)),
       u""},
  };
  // Each failure is labelled with its case name, since the values alone do not say which row
  // broke.
  for (const Case& c : cases) EXPECT_EQ(TextOf(c.value), WString(c.text)) << c.name;

  // Each byte becomes one char16_t unit: 'a', 0, 'b' give three units with the zero kept.
  WString raw = TextOf(VarData::Adopt(VarData::kRawBytes, NewRawBytesGuts(bytes, 3)));
  ASSERT_EQ(raw.length(), 3u);
  EXPECT_EQ(raw[1], u'\0');
  EXPECT_EQ(raw[2], u'b');

  VarData dictionary = VarData::NewDictionary();
  dictionary[Number(1)] = VarData::MakeBoolean(true);
  dictionary[Number(2)] = VarData("x");
  // A dictionary is written as key: text pairs in braces, each value in its own text form, so true
  // shows as on.
  EXPECT_EQ(TextOf(dictionary), WString(u"{1: on, 2: x}"));
  // Only that some text comes out is checked for an absolute time, not its form.
  EXPECT_FALSE(TextOf(VarData::MakeAbsTime(AbsTime(100))).empty());
}

TEST(ValueText, FormatNumberReplacesWhatDoesNotFit) {
  char buffer[32];
  // A result that fits returns the count of characters written, six for "1.5E-7".
  EXPECT_EQ(FormatNumber(1.5e-7, buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "1.5E-7");
  char small[5];
  // 123456 needs six characters but five bytes leave room for only four and the terminator, so all
  // four are '*' and the count comes back negated, -4.
  EXPECT_EQ(FormatNumber(123456, small, sizeof small), -4);
  EXPECT_STREQ(small, "****");
  char large[40];
  // Only 9 of the 40 bytes are offered; the strlen check shows the eight characters and the
  // terminator stay inside them.
  EXPECT_EQ(FormatNumber(-1.23456e-300, large, 9), -8);
  EXPECT_EQ(std::strlen(large), 8u);
  // Hex text is zero-padded to eight digits after the 0x.
  EXPECT_EQ(HexTextWide(uint32_t{255}), WString(u"0x000000FF"));
}

TEST(Conversion, NumbersDictionariesAndOwnKind) {
  VarData empty;
  // An empty value becomes the number 0 with no representation bits, type word 3.
  empty.ConvertTo(VarData::kNumber);
  EXPECT_EQ(empty.Type(), 3u);
  EXPECT_EQ(empty.ToDouble(), 0.0);

  VarData truth = VarData::MakeBoolean(true);
  // The representation bits in the request are dropped: true becomes 1.0 with type word 3, not
  // 0x70003.
  truth.ConvertTo(0x70000 | VarData::kNumber);  // a representation cannot be asked for
  EXPECT_EQ(truth.Type(), 3u);
  EXPECT_EQ(truth.ToDouble(), 1.0);

  VarData text("abc");
  // Text to dictionary gives an empty dictionary rather than an error.
  text.ConvertTo(VarData::kDictionary);
  EXPECT_EQ(text.Kind(), VarData::kDictionary);
  EXPECT_FALSE(text.Contains(Number(1)));

  // A value converted to its own kind is left as it is.
  struct Case {
    VarData value;
  } own[] = {{Number(7, 8)}, {VarData(u"same")}, {VarData::NewDictionary()}};
  // Same type word, same object pointer and an equal comparison show no new object was made for
  // any of the three.
  for (Case& c : own) {
    VarData before = c.value;
    c.value.ConvertTo(c.value.Kind());
    EXPECT_EQ(c.value.Type(), before.Type());
    EXPECT_EQ(c.value.Object(), before.Object());
    EXPECT_EQ(c.value.Compare(before), 0);
  }
  VarData flex = Number(1);
  flex.ConvertTo(VarData::kFlexData);
  IValueGuts* object = flex.Object();
  // Converting a FlexData value to FlexData again keeps its object.
  flex.ConvertTo(VarData::kFlexData);
  EXPECT_EQ(flex.Object(), object);

  // Number to boolean is refused outright, unlike boolean to number above.
  EXPECT_THROW(Number(1).ConvertTo(VarData::kBoolean), exception::UnableToConvert);
}

// A dictionary is carried as the empty code 0x0001 and comes back empty; an int16 number and an
// int32 kind both come back as 0x30003, int64 and count64 as type words 17 and 4; the float and
// text arrays get 0x0800 and the number-and-text vector 0x0801.
TEST(Conversion, FlexDataCarriesEveryKindAndReadsBack) {
  AbsTime when = AbsTime::FromParts(5, 1);
  VarData mixed = Number(1);
  mixed.SetElement(1, VarData("two"));
  VarData numbers = Number(1.5, VarData::kRepFloat);
  numbers.SetElement(1, Number(2.5, VarData::kRepFloat));
  VarData texts = VarData("a");
  texts.SetElement(1, VarData("bcd"));
  struct Case {
    const char* name;
    VarData value;
    uint16_t code;
    uint32_t plainType;  // the type read back
  } cases[] = {
      {"empty", VarData(), 0x0001, 1},
      {"boolean", VarData::MakeBoolean(true), 0x0102, 2},
      {"double", Number(2.5), 0x0402, 3},
      {"float", Number(2.5, VarData::kRepFloat), 0x0302, 0x70003},
      {"int16", Number(-2, VarData::kRepInt16), 0x0300, 0x30003},
      {"property", Number(9, 8), 0x0301, 0x60003},
      {"int32 kind", VarData::MakeInt32(-9), 0x0300, 0x30003},
      {"int64", VarData::MakeInt64(-9), 0x0400, 17},
      {"count64", VarData::MakeCount64(9), 0x0401, 4},
      {"ansi", VarData("abc"), 0x0900, 0x1005},
      {"unicode", VarData(u"\u00e9t\u00e9"), 0x0A00, 0x1006},
      {"time", VarData::MakeAbsTime(when), 0x0500, 0x100F},
      {"float array", numbers, 0x0800, 0x3007},
      {"text array", texts, 0x0800, 0x3007},
      {"mixed vector", mixed, 0x0801, 0x3007},
      {"dictionary", VarData::NewDictionary(), 0x0001, 1},
  };
  for (const Case& c : cases) {
    VarData flex = c.value;
    flex.ConvertTo(VarData::kFlexData);
    ASSERT_EQ(flex.Kind(), VarData::kFlexData) << c.name;
    EXPECT_EQ(flex.GetFlexData().GetTypeCode(), c.code) << c.name;
    // The block size is even for every case, odd text lengths such as "abc" included.
    EXPECT_EQ(flex.GetFlexData().GetSize() % 2, 0) << c.name;
    VarData plain = flex.ToPlainValue();
    EXPECT_EQ(plain.Type(), c.plainType) << c.name;
    // Values that come back as another kind, such as the dictionary that returns empty, skip the
    // comparison.
    if (plain.Kind() == c.value.Kind()) {
      EXPECT_EQ(plain.Compare(c.value), 0) << c.name;
    }
  }
  // A full round trip of a text vector keeps element 1 as the ANSI text "bcd" and the whole vector
  // equal to the original.
  VarData back = texts;
  back.ConvertTo(VarData::kFlexData);
  back = back.ToPlainValue();
  EXPECT_EQ(back.GetElement(1).GetAnsiString(), String("bcd"));
  EXPECT_EQ(back.Compare(texts), 0);
  VarData wide = VarData(u"\u00e9t\u00e9");
  wide.ConvertTo(VarData::kFlexData);
  // Non-ASCII characters survive the trip through FlexData.
  EXPECT_EQ(wide.ToPlainValue().GetWideString(), WString(u"\u00e9t\u00e9"));
}

TEST(Conversion, HostVariantsAreMadePlainFirst) {
  const uint16_t descriptor[] = {4, 0x02};
  const uint8_t data[] = {0xFF, 0xFE};
  // Type code 0x02 with data FF FE reads as -2, as in the host-data test; the variant is made
  // plain first, so its text is "-2" and it is carried with the 0x0300 code an int16 number gets.
  VarData variant = VarData::Adopt(VarData::kHostVariant, NewVarDataDKVariant(descriptor, 2, data, 2));
  EXPECT_EQ(TextOf(variant), WString(u"-2"));
  VarData flex = variant;
  flex.ConvertTo(VarData::kFlexData);
  EXPECT_EQ(flex.GetFlexData().GetTypeCode(), 0x0300);

  // Type code 0x50 is refused by the host reader (the cluster case of the host-data test), yet
  // conversion to FlexData gives the empty code 0x0001 instead of raising.
  const uint16_t bad[] = {4, 0x50};
  VarData unreadable = VarData::Adopt(VarData::kHostVariant, NewVarDataDKVariant(bad, 2, data, 2));
  unreadable.ConvertTo(VarData::kFlexData);
  EXPECT_EQ(unreadable.GetFlexData().GetTypeCode(), 0x0001);
}

}  // namespace
}  // namespace kv::hbq
