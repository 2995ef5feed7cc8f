// The exception classes: codes, descriptions, the class tree, ThrownFrom, and the
// operating-system error mapping.
#include "exceptions/exceptions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "exceptions/dkerror.h"
#include "exceptions/oserror.h"

namespace kv::hbq::exception {
namespace {

using dk::DKErrorException;
using osdep::OSException;
using osdep::PosixError;
using osdep::WinError;

// Turns a hexadecimal code into the signed form that code() answers, so table rows can be written
// as in the header.
constexpr std::int32_t Code(std::uint32_t value) { return static_cast<std::int32_t>(value); }

// Each row builds its exception directly, without KV_THROW, so along with the code and text the
// loop checks that no file or line has been recorded.
TEST(Exceptions, EveryClassHasItsCodeAndDescription) {
  struct Case {
    std::function<std::unique_ptr<Exception>()> make;
    std::int32_t code;
    const char* what;
  };
  // The rows include both forms of SyntaxError, a DKErrorException with a null detail that formats
  // as an empty tail, and a WinError given its message directly, whose unmapped error 9999 falls
  // back to code 42.
  const Case cases[] = {
      {[] { return std::make_unique<Exception>(); }, -1, "unspecified exception"},
      {[] { return std::make_unique<InvalidArgument>(); }, Code(0x8ABC700F), "Invalid argument(s)"},
      {[] { return std::make_unique<NotFound>(); }, Code(0x8ABC700A), "Not found"},
      {[] { return std::make_unique<NotFound2>("Kelvaro Shared Directory"); }, Code(0x8ABC700A),
       "Not found: Kelvaro Shared Directory"},
      {[] { return std::make_unique<SyntaxError>(); }, Code(0x8ABC7004), "SyntaxError"},
      {[] { return std::make_unique<SyntaxError>(WString(u"bad \u00e9")); }, Code(0x8ABC7004),
       "SyntaxError: bad \xe9"},
      {[] { return std::make_unique<NoValue>(); }, Code(0x8ABC7023), "No known value"},
      {[] { return std::make_unique<InvalidRefnum>(); }, Code(0x8ABC701C),
       "The provided refnum is invalid"},
      {[] { return std::make_unique<NullRefnum>(); }, Code(0x8ABC701D),
       "A null refnum was provided as input"},
      {[] { return std::make_unique<BadType>(); }, Code(0x8ABC7033), "Bad Type"},
      {[] { return std::make_unique<InitializationFailure>(); }, Code(0x8ABC7010),
       "Initialization failed"},
      {[] { return std::make_unique<WrongLibraryVersion>(); }, Code(0x8ABC7001),
       "Installed library is of the wrong version"},
      {[] { return std::make_unique<BufferOverflow>(); }, Code(0x8ABC7017), "Buffer overflowed"},
      {[] { return std::make_unique<DeserializationError>(); }, Code(0x8ABC7014),
       "Failed to deserialize"},
      {[] { return std::make_unique<InvalidOperation>(); }, Code(0x8ABC700E), "Invalid operation"},
      {[] { return std::make_unique<OutOfRange>(); }, Code(0x8ABC7007), "Out of range"},
      {[] { return std::make_unique<OutOfRange2>("x"); }, Code(0x8ABC7007), "Out of range: x"},
      {[] { return std::make_unique<InvalidLocale>(); }, Code(0x8ABC7024), "Invalid locale"},
      {[] { return std::make_unique<NotImplemented>(); }, Code(0x80004001), "Not implemented"},
      {[] { return std::make_unique<UnableToConvert>(); }, -1, "Unable to convert."},
      {[] { return std::make_unique<dkhbq::exception::VariableVersionMismatch>(); },
       Code(0x8ABC9006),
       "This variable was deployed with a different version of dravik and cannot be modified."},
      {[] { return std::make_unique<dkhbq::exception::RequestWholePropEnabled>(); },
       Code(0x8ABC9005),
       "You must enable the whole property of the shared variable before setting this "
       "sub-property."},
      {[] { return std::make_unique<DKErrorException>(-1, "x"); }, -1,
       "Error Code: -1 (ffffffff): x"},
      {[] { return std::make_unique<DKErrorException>(5, nullptr); }, 5,
       "Error Code: 5 (00000005): "},
      {[] { return std::make_unique<OSException>(); }, 42, "Unknown error"},
      {[] { return std::make_unique<WinError>("library not loaded", 9999); }, 42,
       "library not loaded"},
      {[] { return std::make_unique<osdep::NotResolvedException>(); }, -1,
       "Not able to resolve the network name or address"},
  };
  // The expected text is streamed after the code check so that a failing code names its row.
  for (const Case& c : cases) {
    std::unique_ptr<Exception> e = c.make();
    EXPECT_EQ(e->code(), c.code) << c.what;
    EXPECT_STREQ(e->what(), c.what);
    EXPECT_EQ(e->file(), nullptr);
    EXPECT_EQ(e->line(), 0u);
  }
}

// KV_THROW keeps the thrown type, so each subclass reaches a handler for its base, and
// DKErrorException reaches a handler for std::exception.
TEST(Exceptions, SubclassesAreCaughtAsTheirBase) {
  EXPECT_THROW(KV_THROW(NotFound2("a")), NotFound);
  EXPECT_THROW(KV_THROW(NullRefnum()), InvalidRefnum);
  EXPECT_THROW(KV_THROW(OutOfRange2("a")), OutOfRange);
  EXPECT_THROW(KV_THROW(WinError(5)), OSException);
  EXPECT_THROW(KV_THROW(PosixError(2)), Exception);
  EXPECT_THROW(KV_THROW(DKErrorException(1, "x")), std::exception);
}

TEST(Exceptions, ThrownFromNamesTheRaisingStatement) {
  // The line of the KV_THROW two lines below; inserting or removing a line between them breaks the
  // test.
  const std::uint32_t expectedLine = __LINE__ + 2;
  try {
    KV_THROW(NotFound2("name"));
  } catch (const Exception& e) {
    EXPECT_EQ(e.line(), expectedLine);
    EXPECT_STREQ(e.file(), __FILE__);
    EXPECT_STREQ(e.what(), "Not found: name");
    // A copy sliced to the base Exception keeps the recorded line and the same file pointer.
    Exception copy(e);
    EXPECT_EQ(copy.line(), expectedLine);
    EXPECT_EQ(copy.file(), e.file());
  }
  // ThrownFrom answers a copy carrying the file and line and leaves its argument as it was, with a
  // null file.
  NotFound2 original("kept");
  NotFound2 thrown = ThrownFrom(original, "unit.cpp", 7);
  EXPECT_EQ(original.file(), nullptr);
  EXPECT_STREQ(thrown.file(), "unit.cpp");
  EXPECT_EQ(thrown.line(), 7u);
  EXPECT_STREQ(thrown.what(), "Not found: kept");
}

// Repeats the mapping table row for row and adds 1 and 9999, which it lacks and which therefore
// give 42; GetOSError answers the error unchanged in every row.
TEST(Exceptions, WindowsErrorsMapToFoundationCodes) {
  struct Case {
    std::int32_t error;
    std::int32_t code;
  };
  const Case cases[] = {
      {0, 0},     {2, 7},   {3, 7},   {15, 7},  {4, 11},  {5, Code(0x80070005)},
      {6, 1},     {87, 1},  {8, 2},   {14, 2},  {11, 23}, {16, 8}, {19, 8}, {32, 8}, {33, 8},
      {20, 37},   {23, -508}, {38, 4}, {39, 9}, {80, -98}, {1, 42}, {9999, 42},
  };
  for (const Case& c : cases) {
    WinError e(c.error);
    EXPECT_EQ(e.code(), c.code) << c.error;
    EXPECT_EQ(e.GetOSError(), c.error);
  }
}

// Error 2 has a system text, which must arrive with no line break and no trailing full stop;
// 0x3FFFFFF0 is expected to have none, so the default message remains.
TEST(Exceptions, SystemTextsLoseTheirFullStopAndLineEnd) {
  WinError known(2);
  std::string text = known.what();
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text, "Unknown error");
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  EXPECT_NE(text.back(), '.');
  EXPECT_STREQ(WinError(0x3FFFFFF0).what(), "Unknown error");
}

// Only ENOENT gets its own code; the default constructor reads errno, set just before, and takes a
// non-empty text from strerror.
TEST(Exceptions, PosixErrorsMapNotFoundAndNothingElse) {
  EXPECT_EQ(PosixError(0).code(), 0);
  EXPECT_EQ(PosixError(ENOENT).code(), 7);
  EXPECT_EQ(PosixError(EACCES).code(), 42);
  EXPECT_EQ(PosixError(ENOENT).GetOSError(), ENOENT);
  errno = ENOENT;
  PosixError current;
  EXPECT_EQ(current.code(), 7);
  EXPECT_FALSE(std::string(current.what()).empty());
}

}  // namespace
}  // namespace kv::hbq::exception
