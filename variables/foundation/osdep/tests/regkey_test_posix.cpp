// Without a registry no key is found, so the callers' defaults apply.
#include <gtest/gtest.h>

#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "osdep/paths.h"
#include "osdep/regkey.h"

namespace kv::hbq::osdep {
namespace {

TEST(RegKey, NoKeyIsFoundAndTheSharedFolderIsNotFound) {
  try {
    RegKey key(kLocalMachine, u"Common\\Installer");
    ADD_FAILURE() << "a key was found";
  } catch (const WinError& e) {
    EXPECT_EQ(e.code(), 7);
  }
  try {
    GetKVSharedDir();
    ADD_FAILURE() << "no exception";
  } catch (const exception::NotFound& e) {
    EXPECT_STREQ(e.what(), "Not found: Kelvaro Shared Directory");
  }
}

}  // namespace
}  // namespace kv::hbq::osdep
