// Loading the tag-configuration library and the stand-in's contract, across the library's
// boundary as Tagbind meets it.
#include "references/taggerlibrary.h"

#include <gtest/gtest.h>

#include "binding/tests/engine_fixture.h"
#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "references/tests/standin_fixture.h"
#include "osdep/modules.h"
#include "osdep/paths.h"
#include "properties/vocabulary.h"

namespace kv::dkhbq::refnum {
namespace {

namespace ex = kv::hbq::exception;
using kv::hbq::OrbelURL;
using kv::tagger::IConfig;

using testing::PathOf;
using testing::TheStandin;

class TagConfigTest : public ::testing::Test {
 protected:
  // Each test starts and ends with the library's store reset, so items, machines, flags and armed
  // failures from one test never reach the next.
  void SetUp() override { TheStandin().Api<decltype(KvtagdkTest_Reset)>("KvtagdkTest_Reset")(); }
  void TearDown() override { TheStandin().Api<decltype(KvtagdkTest_Reset)>("KvtagdkTest_Reset")(); }
  // "localhost" is the name under which the library hands back the local machine's configuration;
  // every other name needs a machine added first.
  IConfig* Local() { return TheStandin().library.GetIConfig(WString(u"localhost")); }
  template <typename F>
  F* Api(const char* name) {
    return TheStandin().Api<F>(name);
  }
  // Builds a dictionary holding only the version key, which is all the item calls below need and
  // what GetDictionaryVersion reads back.
  VarData Dictionary(double version) {
    VarData d = VarData::NewDictionary();
    d[Key(kVersionKey)] = Number(version);
    return d;
  }
};

TEST_F(TagConfigTest, LocalAndRemoteConfigurations) {
  IConfig* local = Local();
  ASSERT_NE(local, nullptr);
  // Before KvtagdkTest_AddMachine, a remote name has no configuration, and the library throws
  // InitializationFailure rather than returning null.
  EXPECT_THROW(TheStandin().library.GetIConfig(WString(u"rig7")), ex::InitializationFailure);
  // An empty name is not the local host: the remote entry refuses it.
  EXPECT_THROW(TheStandin().library.GetIConfig(WString()), ex::InitializationFailure);
  Api<decltype(KvtagdkTest_AddMachine)>("KvtagdkTest_AddMachine")(u"rig7");
  IConfig* remote = TheStandin().library.GetIConfig(WString(u"rig7"));
  EXPECT_NE(remote, local);
  // Asking again for the same machine gives the same pointer, so configurations are kept per
  // machine rather than made per call.
  EXPECT_EQ(TheStandin().library.GetIConfig(WString(u"rig7")), remote);
}

TEST_F(TagConfigTest, ItemsReadWriteAndCreate) {
  IConfig* config = Local();
  OrbelURL url(u"\\\\.\\Plant\\Pressure");
  EXPECT_THROW(config->ReadItem(url), ex::NonexistentException);
  // WriteItem does not create a missing item even with its flag set; only CreateItem does.
  EXPECT_THROW(config->WriteItem(url, Dictionary(2), true), ex::NonexistentException);

  // The item is named by its parent URL plus its name: parent "\\.\Plant" and name "Pressure" give
  // the url read back below.
  config->CreateItem(WString(u"Tag"), WString(u"Pressure"), OrbelURL(u"\\\\.\\Plant"),
                     Dictionary(2), false);
  EXPECT_EQ(config->GetItemType(url), WString(u"Tag"));
  EXPECT_EQ(GetDictionaryVersion(config->ReadItem(url)), 2);

  // A second creation without the flag loses nothing; with it the item is replaced.
  config->CreateItem(WString(u"Tag"), WString(u"Pressure"), OrbelURL(u"\\\\.\\Plant"),
                     Dictionary(3), false);
  EXPECT_EQ(GetDictionaryVersion(config->ReadItem(url)), 2);
  config->CreateItem(WString(u"Tag"), WString(u"Pressure"), OrbelURL(u"\\\\.\\Plant"),
                     Dictionary(3), true);
  EXPECT_EQ(GetDictionaryVersion(config->ReadItem(url)), 3);

  // Over an existing item WriteItem replaces the dictionary, so version 3 becomes 4.
  config->WriteItem(url, Dictionary(4), true);
  EXPECT_EQ(GetDictionaryVersion(config->ReadItem(url)), 4);
  // An empty value is never stored over an item.
  EXPECT_THROW(config->WriteItem(url, VarData(), true), ex::InvalidArgument);
  EXPECT_EQ(GetDictionaryVersion(config->ReadItem(url)), 4);
}

TEST_F(TagConfigTest, BatchCreationHandsBackOneRecordPerItem) {
  kv::hbq::Vector<WString> types, names;
  kv::hbq::Vector<VarData> dictionaries;
  for (const char16_t* name : {u"A", u"B"}) {
    types.push_back(WString(u"Tag"));
    names.push_back(WString(name));
    dictionaries.push_back(Dictionary(2));
  }
  kv::hbq::Vector<kv::tagger::ICreateResult*> results;
  // The vectors are parallel: index i of types, names and dictionaries describes item i, and
  // results gets one record per item.
  Local()->CreateItems(types, names, OrbelURL(u"\\\\.\\Plant"), dictionaries, results);
  ASSERT_EQ(results.size(), 2u);
  for (kv::tagger::ICreateResult* result : results) result->~ICreateResult();
  // The library counted both items in a single batch, and the second item exists under the shared
  // parent afterwards.
  EXPECT_EQ(Api<decltype(KvtagdkTest_LastBatchSize)>("KvtagdkTest_LastBatchSize")(), 2);
  EXPECT_EQ(Local()->GetItemType(OrbelURL(u"\\\\.\\Plant\\B")), WString(u"Tag"));
}

TEST_F(TagConfigTest, InjectedFailuresCrossTheBoundaryAsTheirClasses) {
  // KvtagdkTest_FailNext arms a failure for the next library call only; each code below arrives on
  // this side as its own exception class.
  auto failNext = Api<decltype(KvtagdkTest_FailNext)>("KvtagdkTest_FailNext");
  OrbelURL url(u"\\\\.\\Plant\\Pressure");
  failNext(kKvtagdkBadAttribute);
  EXPECT_THROW(Local()->ReadItem(url), kv::tagger::BadAttribute);
  failNext(kKvtagdkNotFound);
  EXPECT_THROW(Local()->GetItemType(url), ex::NotFound);
  failNext(kKvtagdkNonexistent);
  EXPECT_THROW(Local()->ProcessFlagQueryA(WString(u"Plant")), ex::NonexistentException);

  // Process "Plant" gets flag A set and flag B clear; a process never given flags answers NotFound
  // rather than false.
  Api<decltype(KvtagdkTest_SetProcessFlags)>("KvtagdkTest_SetProcessFlags")(u"Plant", true, false);
  EXPECT_TRUE(Local()->ProcessFlagQueryA(WString(u"Plant")));
  EXPECT_FALSE(Local()->ProcessFlagQueryB(WString(u"Plant")));
  EXPECT_THROW(Local()->ProcessFlagQueryB(WString(u"Mixer")), ex::NotFound);
}

TEST(TaggerLibraryTest, MissingLibraryOrEntryFailsTheLoad) {
  // A missing file and a library without the expected entries both fail in the constructor with
  // the system error.
  EXPECT_THROW(TaggerLibrary(WString(u"no-such-folder\\kvtagdk.dll")), kv::hbq::osdep::WinError);
  // The engine is a library without the entries.
  EXPECT_THROW(TaggerLibrary(PathOf(kv::hbq::dk::testing::Dkrt())), kv::hbq::osdep::WinError);
}

TEST(TaggerLibraryTest, PathIsBesideTheLoadedEngineWhenTheResourceFolderHasNone) {
  ASSERT_NE(kv::hbq::dk::testing::Dkrt(), nullptr);
  // With no library in the resource folder, the expected path is kvtagdk.dll joined to the
  // directory of the loaded engine module.
  WString expected = kv::hbq::osdep::JoinPath(
      kv::hbq::osdep::GetModuleDirectory(kv::hbq::dk::testing::Dkrt()), WString(u"kvtagdk.dll"));
  EXPECT_EQ(TaggerLibraryPath(), expected);
}

}  // namespace
}  // namespace kv::dkhbq::refnum
