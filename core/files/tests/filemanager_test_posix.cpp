// The POSIX port of the file manager: the root drive, errno translation and the mask.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "files/filemanager.h"
#include "filetestfolder.h"
#include "paths/posixnames.h"

namespace {

// Z: is the only drive, and it is accepted in either letter case. Any other drive letter or a UNC
// name reports 0 from FExists, and opening a file there fails with kNotFoundErr.
TEST(FileManagerPosix, OnlyTheRootDriveExists) {
  struct Case {
    std::string text;
    int32 exists;
  };
  const std::vector<Case> cases = {
      {"Z:\\", 2}, {"z:\\tmp", 2}, {"Z:\\proc\\self\\status", 1}, {"C:\\tmp", 0}, {"\\\\srv\\share\\x", 0},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE labels any failing expectation with the text of its case.
    SCOPED_TRACE(c.text);
    OwnedPath p(c.text);
    EXPECT_EQ(FExists(p.get()), c.exists);
  }
  OwnedPath other("C:\\tmp\\x.txt"), unc("\\\\srv\\share\\x.txt");
  FMFile f = nullptr;
  EXPECT_EQ(FMOpen(&f, other.get(), kFMRead, kFMDenyNone), kNotFoundErr);
  EXPECT_EQ(FMOpen(&f, unc.get(), kFMRead, kFMDenyNone), kNotFoundErr);
}

TEST(FileManagerPosix, NamesBothWays) {
  std::string posix;
  // Backslashes become slashes and spaces are kept, so "Z:\home\a b" gives "/home/a b", and a bare
  // "z:" gives "/". A slash inside a name, another drive or a missing colon is refused.
  EXPECT_TRUE(dk::posix::PosixNameOf("Z:\\home\\a b", posix));
  EXPECT_EQ(posix, "/home/a b");
  EXPECT_TRUE(dk::posix::PosixNameOf("z:", posix));
  EXPECT_EQ(posix, "/");
  EXPECT_FALSE(dk::posix::PosixNameOf("Z:\\a/b", posix));  // "/" cannot be said inside a name
  EXPECT_FALSE(dk::posix::PosixNameOf("D:\\x", posix));
  EXPECT_FALSE(dk::posix::PosixNameOf("Zx", posix));
  EXPECT_EQ(dk::posix::WindowsNameOf("/"), "Z:\\");
  EXPECT_EQ(dk::posix::WindowsNameOf("/usr//lib/"), "Z:\\usr\\lib");
}

TEST(FileManagerPosix, ErrnoBecomesTheWindowsNumber) {
  const std::vector<std::pair<int, MgErr>> table = {
      {ENOENT, kNotFoundErr}, {ENOTDIR, kNotFoundErr}, {EACCES, kPermErr}, {EPERM, kPermErr},
      {EISDIR, kPermErr},     {ENOMEM, kMemFullErr},   {EEXIST, kDupPathErr}, {ENOSPC, kDiskFullErr},
      {EINVAL, kArgErr},      {EIO, kIoErr},           {ENOTEMPTY, kIoErr},
  };
  // Each errno goes through its Windows number and back to an MgErr, and the errno is printed on a
  // failure. Several errno values share one result, such as ENOENT and ENOTDIR giving
  // kNotFoundErr.
  for (const auto& [error, err] : table) EXPECT_EQ(FMErrFromWindowsError(dk::posix::WindowsErrorOf(error)), err) << error;
}

// The mask is read without being changed, not even for a moment.
TEST(FileManagerPosix, UMaskIsReadNotSet) {
  // umask returns the mask it replaces. The test sets 027 and expects 0777 & ~027 = 0750. When the
  // old mask is put back, umask returns 027, which shows FMApplyUMask left the mask unchanged.
  const mode_t old = umask(027);
  EXPECT_EQ(FMApplyUMask(0777), 0750);
  EXPECT_EQ(umask(old), 027u);
}

}  // namespace
