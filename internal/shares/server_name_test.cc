/*
 * Checks that names match across ASCII letter case only: a differing rest is ignored, while a
 * differing non-ASCII byte, a missing letter or a trailing dot makes the names differ.
 */
#include "internal/shares/server_name.h"

#include <gtest/gtest.h>

namespace folderbeacon::shares {
namespace {

TEST(SameShare, IgnoresAsciiLetterCaseOnly) {
  EXPECT_TRUE(SameShare({"FS", "Projects", "a"}, {"fs", "projects", "b"}));
  EXPECT_FALSE(SameShare({"fs", "projects", ""}, {"fs", "project", ""}));
  EXPECT_FALSE(SameShare({"fs", "projects", ""}, {"fs2", "projects", ""}));
  EXPECT_FALSE(SameShare({"fs", "\xc3\x84", ""}, {"fs", "\xc3\xa4", ""}));
  EXPECT_TRUE(SameServer("Fs.Example.COM", "fs.example.com"));
  EXPECT_FALSE(SameServer("fs", "fs."));
}

}  // namespace
}  // namespace folderbeacon::shares
