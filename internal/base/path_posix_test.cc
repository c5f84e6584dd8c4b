/*
 * Pins the slash-only rules: a drive letter or a double backslash does not make a path absolute
 * here, and a backslash separates nothing.
 */
#include <gtest/gtest.h>

#include "internal/base/path.h"

namespace folderbeacon::base {
namespace {

TEST(IsAbsolutePath, RootedAtSlash) {
  EXPECT_TRUE(IsAbsolutePath("/"));
  EXPECT_TRUE(IsAbsolutePath("/tmp/x"));
  EXPECT_FALSE(IsAbsolutePath(""));
  EXPECT_FALSE(IsAbsolutePath("tmp/x"));
  EXPECT_FALSE(IsAbsolutePath("C:\\x"));
  EXPECT_FALSE(IsAbsolutePath("\\\\fs\\share"));
  EXPECT_TRUE(IsSeparator('/'));
  EXPECT_FALSE(IsSeparator('\\'));
}

}  // namespace
}  // namespace folderbeacon::base
