// Tagbind.dll refuses to load when the tag-configuration library is nowhere it looks for it.
#include <gtest/gtest.h>

#include "binding/tests/engine_fixture.h"

namespace {

TEST(TagbindLoadTest, LoadFailsWithoutTheConfigurationLibrary) {
  // The engine is in the process, and neither its folder nor the program's resource folder
  // holds kvtagdk.dll.
  ASSERT_NE(kv::hbq::dk::testing::Dkrt(), nullptr);
  EXPECT_EQ(kv::hbq::dk::testing::LoadLibraryAt(TAGBIND_FILE), nullptr);
}

}  // namespace
