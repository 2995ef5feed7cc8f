// readRegistryText: which bytes of a registry value become the text, and which reads fail.
#include "registry_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace seekrelay {
namespace {

using testing::ScratchRegistryKey;

constexpr char kKey[] = "Values";
constexpr char kValue[] = "Folder";

// One value written under a scratch root: its registry type, its exact bytes, and the expected
// text, or nullopt when readRegistryText must throw.
struct RegistryTextCase {
  const char* name;
  DWORD type;
  std::string stored;                   // the value's bytes, exactly
  std::optional<std::string> expected;  // nullopt: the read throws
};

std::string repeated(char c, size_t count) { return std::string(count, c); }

// Lets gtest print a failing case by its name rather than by its bytes.
void PrintTo(const RegistryTextCase& c, std::ostream* os) { *os << c.name; }

class RegistryTextTest : public ::testing::TestWithParam<RegistryTextCase> {};

TEST_P(RegistryTextTest, ReadsTheValueBytesUpToTheFirstZero) {
  const RegistryTextCase& c = GetParam();
  ScratchRegistryKey root;
  // Exactly c.stored.size() bytes are stored, so an embedded zero or a missing terminator reaches
  // the registry as written.
  root.setBytes(kKey, kValue, c.type, c.stored.data(), static_cast<DWORD>(c.stored.size()));

  if (c.expected) {
    EXPECT_EQ(readRegistryText(kKey, kValue, root.get()), *c.expected);
  } else {
    EXPECT_THROW(readRegistryText(kKey, kValue, root.get()), SkStatus);
  }
}

// The read buffer holds kMaxRegistryValueBytes bytes. 1000 bytes without a terminator fit, but
// 1000 bytes plus a zero (1001) do not, so the query fails. The type is never checked, so
// REG_DWORD and REG_MULTI_SZ values read as text up to their first zero.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistryTextTest,
    ::testing::Values(
        RegistryTextCase{"Text", REG_SZ, std::string("C:\\Service\\\0", 12), "C:\\Service\\"},
        RegistryTextCase{"ZeroLength", REG_SZ, "", ""},
        RegistryTextCase{"WithoutTerminator", REG_BINARY, "C:\\x", "C:\\x"},
        RegistryTextCase{"StopsAtFirstZero", REG_MULTI_SZ, std::string("C:\\a\0C:\\b\0\0", 11),
                         "C:\\a"},
        RegistryTextCase{"TypeIgnored", REG_DWORD, std::string("abc\0", 4), "abc"},
        RegistryTextCase{"AtTheLimit", REG_BINARY, repeated('x', kMaxRegistryValueBytes),
                         repeated('x', kMaxRegistryValueBytes)},
        RegistryTextCase{"TextAtTheLimit", REG_SZ,
                         repeated('y', kMaxRegistryValueBytes - 1) + '\0',
                         repeated('y', kMaxRegistryValueBytes - 1)},
        RegistryTextCase{"OverTheLimit", REG_BINARY, repeated('x', kMaxRegistryValueBytes + 1),
                         std::nullopt},
        RegistryTextCase{"TextOverTheLimit", REG_SZ, repeated('y', kMaxRegistryValueBytes) + '\0',
                         std::nullopt}),
    [](const ::testing::TestParamInfo<RegistryTextCase>& info) { return info.param.name; });

TEST(RegistryText, MissingKeyOrValueThrowsTheStatus) {
  ScratchRegistryKey root;
  // Two bytes, 'x' and its terminator, are stored under another name. The key exists, but the
  // value the reads ask for does not.
  root.setBytes(kKey, "Other", REG_SZ, "x", 2);

  // The first pair fails when opening the key, the second when querying the value. Both must throw
  // the same status.
  for (const auto& [key, value] : {std::pair{"Absent", kValue}, std::pair{kKey, kValue}}) {
    SCOPED_TRACE(std::string(key) + " / " + value);
    try {
      readRegistryText(key, value, root.get());
      ADD_FAILURE() << "the read succeeded";
    } catch (SkStatus status) {
      EXPECT_EQ(static_cast<uint32_t>(status), 0x8000100Cu);
    }
  }
}

}  // namespace
}  // namespace seekrelay
