#include "internal/base/sys_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace folderbeacon::base {
namespace {

using namespace std::string_literals;

// Set by the build: the column of the texts that the platforms word apart.
constexpr bool kOnWindows = FOLDERBEACON_TEST_ON_WINDOWS;

TEST(ErrnoText, LowerCaseSystemReason) {
  const struct {
    int errnum;
    std::string posix;    // glibc's words
    std::string windows;  // the C runtime's
  } cases[] = {
      {EACCES, "permission denied", "permission denied"},
      {ENOENT, "no such file or directory", "no such file or directory"},
      {EISDIR, "is a directory", "is a directory"},
      {ENOTDIR, "not a directory", "not a directory"},
      {EEXIST, "file exists", "file exists"},
      // The C runtime has no words for the values it takes from POSIX
      // beyond its own.
      {ETIMEDOUT, "connection timed out", "errno " + std::to_string(ETIMEDOUT)},
      {ELOOP, "too many levels of symbolic links", "errno " + std::to_string(ELOOP)},
      {-1, "errno -1", "errno -1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrnoText(c.errnum), kOnWindows ? c.windows : c.posix) << c.errnum;
}

TEST(PathError, OperationPathAndReason) {
  EXPECT_EQ(PathError("open", "/tmp/x y", ENOENT).message(), "open /tmp/x y: no such file or directory");
  EXPECT_EQ(PathError("mkdir", "", EACCES).message(), "mkdir : permission denied");
  // The path is kept byte for byte.
  EXPECT_EQ(PathError("stat", "/a\0\xff"s, EISDIR).message(), "stat /a\0\xff: is a directory"s);
  EXPECT_FALSE(PathError("open", "/x", EACCES).ok());
  // A reason given as text, whole.
  EXPECT_EQ(PathError("open", "C:\\x y", std::string_view("not valid UTF-8")).message(),
            "open C:\\x y: not valid UTF-8");
}

TEST(HasNul, FindsAnEmbeddedNul) {
  EXPECT_FALSE(HasNul(""));
  EXPECT_FALSE(HasNul("/tmp/x"));
  // The s suffix keeps the length: a plain literal would be read as "/tmp", ending at the NUL.
  EXPECT_TRUE(HasNul("/tmp\0x"s));
  EXPECT_TRUE(HasNul("\0"s));
}

}  // namespace
}  // namespace folderbeacon::base
