// Completing variable names and URLs, machine aliases through the stand-in engine, and the
// default process from dkhbq.ini.
#include "references/urlcompletion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "binding/tagbindhost.h"
#include "binding/tests/engine_fixture.h"

namespace kv::dkhbq::refnum {
namespace {

// The code ResolvePotentialURL answers for text that is no usable URL.
constexpr int32_t kSyntaxError = static_cast<int32_t>(0x8ABC7004);
constexpr int32_t kHostNotFound = 7;  // the engine's code for an alias it does not know

// For "Library = \tPlant.lib\n", the '=' sets the start, the blank and tab are skipped and the
// last '.' ends the value, giving "Plant". With no '.' after the start the last character, here
// the line end, is dropped, so "Library\n" gives "Library".
TEST(LibraryLineTest, ValueBetweenTheLastSeparatorAndTheLastFullStop) {
  struct Case {
    const char* line;
    const char* value;
  } cases[] = {
      {"Library=Plant.lib\n", "Plant"},
      {"Library = \tPlant.lib\n", "Plant"},
      {"Library=/opt/dk/Mixer.lib\n", "Mixer"},
      {"Library=C:\\Program Files\\Plant.lib\n", "Plant"},  // either separator
      {"Library=my.folder\\Plant\n", "Plant"},  // the only full stop lies before the value
      {"Library=Mixer\n", "Mixer"},
      {"Library\n", "Library"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(LibraryLineValue(String(c.line)).c_str()), c.value) << c.line;
  }
}

class IniTest : public ::testing::Test {
 protected:
  // Overwrites the same temporary file each time, so the cases below run one after another on one
  // path.
  std::string Write(const char* text) {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    std::fputs(text, file);
    std::fclose(file);
    return path_;
  }
  void TearDown() override { std::remove(path_.c_str()); }
  std::string path_ = ::testing::TempDir() + "dkhbq_test.ini";
};

// A [RUNNING] Library beats a [DEFAULT] one whatever their order; any other section stops a
// Library line from counting; no usable section, or no file at all, gives the fallback. Section
// names match in any case, and blanks before a line are dropped.
TEST_F(IniTest, RunningLibraryBeforeDefaultLibraryElseTheFallback) {
  struct Case {
    const char* text;
    const char16_t* expected;
  } cases[] = {
      {"[default]\n  Library=C:\\libs\\Plant.lib\n", u"Plant"},
      {"[DEFAULT]\nLibrary=Plant.lib\n[Running]\nLibrary=Mixer\n", u"Mixer"},
      {"[OTHER]\nLibrary=Plant.lib\n", u"Dravik"},
      {"[DEFAULT]\nLibrary=Plant.lib\n[OTHER]\nLibrary=Mixer.lib\n", u"Plant"},
      {"[RUNNING]\nLibrary=Mixer", u"Mixer"},  // the reader supplies the last line's end
  };
  for (const Case& c : cases) {
    std::string path = Write(c.text);
    EXPECT_EQ(DefaultProcessFromIni(path.c_str(), WString(u"Dravik")), WString(c.expected))
        << c.text;
  }
  EXPECT_EQ(DefaultProcessFromIni((path_ + ".none").c_str(), WString(u"Dravik")),
            WString(u"Dravik"));
}

class ResolveTest : public ::testing::Test {
 protected:
  // Binds the engine module for the host calls and clears its aliases, so each test starts with
  // none.
  void SetUp() override {
    ASSERT_NE(kv::hbq::dk::testing::Dkrt(), nullptr);
    kv::hbq::dk::tagbind::gBinding.SetModule(kv::hbq::dk::testing::Dkrt());
    kv::hbq::dk::testing::Engine().Reset();
  }
  int32_t Resolve(const char16_t* text, bool allowBareName) {
    int32_t context = 0;
    // A zero context is passed, which the alias resolution reads as the host's context value.
    return ResolvePotentialURL(WString(text), machine_, url_, &context, allowBareName);
  }
  WString machine_;
  OrbelURL url_;
};

// A single element, with bare names allowed, goes under the default process, here the fallback
// "Dravik", so even "\\.\Plant" becomes "\\.\Dravik\Plant". A machine URL keeps its alias as the
// machine when the engine knows none, as "Rig7" shows.
TEST_F(ResolveTest, FormsOfVariableNames) {
  struct Case {
    const char16_t* text;
    bool allowBareName;
    int32_t code;
    const char16_t* machine;
    const char16_t* url;
  } cases[] = {
      {u"Pressure", true, 0, u"localhost", u"\\\\.\\Dravik\\Pressure"},
      {u"Pressure", false, kSyntaxError, nullptr, nullptr},
      {u"\\\\.\\Plant\\Pressure", true, 0, u"localhost", u"\\\\.\\Plant\\Pressure"},
      {u"\\\\Rig7\\Plant\\Pressure", true, 0, u"Rig7", u"\\\\.\\Plant\\Pressure"},
      {u"\\\\Rig7\\Plant", false, 0, u"Rig7", u"\\\\.\\Plant"},
      {u"", true, kSyntaxError, nullptr, nullptr},
      {u"\\\\.\\Plant", true, 0, u"localhost", u"\\\\.\\Dravik\\Plant"},
  };
  for (const Case& c : cases) {
    // Cases are told apart by the length of their text.
    SCOPED_TRACE(std::u16string(c.text).size());
    // Error cases skip the checks of machine and url below, so this preset is never compared for
    // them.
    machine_ = WString(u"unchanged");
    EXPECT_EQ(Resolve(c.text, c.allowBareName), c.code);
    if (c.code != 0) continue;
    EXPECT_EQ(machine_, WString(c.machine));
    EXPECT_EQ(url_.GetString(), WString(c.url));
  }
}

TEST_F(ResolveTest, AliasesResolveThroughTheHost) {
  // An alias naming the local host comes back as "localhost".
  kv::hbq::dk::testing::Engine().SetMachineAlias("Rig7", "localhost");
  EXPECT_EQ(Resolve(u"\\\\Rig7\\Plant\\Pressure", true), 0);
  EXPECT_EQ(machine_, WString(u"localhost"));
  kv::hbq::dk::testing::Engine().SetMachineAlias("Rig8", "rig8.plant.example");
  EXPECT_EQ(Resolve(u"\\\\Rig8\\Plant\\Pressure", true), 0);
  EXPECT_EQ(machine_, WString(u"rig8.plant.example"));  // a host name keeps its domain
  // Not a URL (an empty element), so the host's error comes back unchanged.
  EXPECT_EQ(Resolve(u"\\\\Nowhere\\\\Plant", true), kHostNotFound);
  // A resolved alias whose rest is no URL either gives the parse's code.
  kv::hbq::dk::testing::Engine().SetMachineAlias("Rig9", "localhost");
  EXPECT_EQ(Resolve(u"\\\\Rig9\\\\Plant", true), kSyntaxError);
}

}  // namespace
}  // namespace kv::dkhbq::refnum
