// The Tagbind shared library in a process where the tag-configuration library is nowhere it
// looks for it: it loads, as the loader allows no refusal, and answers InitializationFailure.
#include <gtest/gtest.h>

#include <cstdint>

#include "binding/hoststrings.h"
#include "binding/tagbindhost.h"
#include "binding/tests/engine_fixture.h"
#include "osdep/modules.h"

namespace {

namespace tagbind = kv::hbq::dk::tagbind;

TEST(TagbindLoadTest, ExportsAnswerInitializationFailureWithoutTheConfigurationLibrary) {
  ASSERT_NE(kv::hbq::dk::testing::Dkrt(), nullptr);
  kv::hbq::osdep::ModuleHandle library = kv::hbq::dk::testing::LoadLibraryAt(TAGBIND_FILE);
  ASSERT_NE(library, nullptr);
  using SetModuleFn = void(void*);
  using OpenFn = int32_t(LStrHandle*, int32_t*, void*);
  auto* setModule =
      reinterpret_cast<SetModuleFn*>(kv::hbq::osdep::FindSymbol(library, "SetDKRTModule"));
  auto* open = reinterpret_cast<OpenFn*>(kv::hbq::osdep::FindSymbol(library, "TR_Open"));
  ASSERT_TRUE(setModule && open);
  setModule(kv::hbq::dk::testing::Dkrt());
  tagbind::gBinding.SetModule(kv::hbq::dk::testing::Dkrt());
  LStrHandle text = reinterpret_cast<LStrHandle>(tagbind::DSNewHClr(4));
  kv::hbq::dk::StringToLStr(kv::hbq::String("Pressure"), &text);
  int32_t refnum = -1;
  int32_t context = 0;
  EXPECT_EQ(open(&text, &refnum, &context), static_cast<int32_t>(0x8ABC7010));
  EXPECT_EQ(refnum, 0);
  tagbind::DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

}  // namespace
