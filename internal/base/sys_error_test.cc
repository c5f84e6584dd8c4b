#include "internal/base/sys_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace folderbeacon::base {
namespace {

using namespace std::string_literals;

TEST(ErrnoText, LowerCaseSystemReason) {
  EXPECT_EQ(ErrnoText(EACCES), "permission denied");
  EXPECT_EQ(ErrnoText(ENOENT), "no such file or directory");
  EXPECT_EQ(ErrnoText(EISDIR), "is a directory");
  EXPECT_EQ(ErrnoText(ENOTDIR), "not a directory");
  EXPECT_EQ(ErrnoText(-1), "errno -1");
}

TEST(PathError, OperationPathAndReason) {
  EXPECT_EQ(PathError("open", "/tmp/x y", ENOENT).message(), "open /tmp/x y: no such file or directory");
  EXPECT_EQ(PathError("mkdir", "", EACCES).message(), "mkdir : permission denied");
  // The path is kept byte for byte.
  EXPECT_EQ(PathError("stat", "/a\0\xff"s, EISDIR).message(), "stat /a\0\xff: is a directory"s);
  EXPECT_FALSE(PathError("open", "/x", EACCES).ok());
}

TEST(HasNul, FindsAnEmbeddedNul) {
  EXPECT_FALSE(HasNul(""));
  EXPECT_FALSE(HasNul("/tmp/x"));
  EXPECT_TRUE(HasNul("/tmp\0x"s));
  EXPECT_TRUE(HasNul("\0"s));
}

}  // namespace
}  // namespace folderbeacon::base
