/*
 * Checks that the platform's answers agree with the Windows rule, including for paths it rejects,
 * such as "/x" and "C:x".
 */
#include <gtest/gtest.h>

#include "internal/base/path.h"

namespace folderbeacon::base {
namespace {

TEST(IsAbsolutePath, TheWindowsRules) {
  for (std::string_view path : {"C:\\x", "c:/x", "\\\\fs\\share", "//fs/share", "/x", "C:x", "x", ""}) {
    EXPECT_EQ(IsAbsolutePath(path), IsWindowsAbsolutePath(path)) << path;
  }
  EXPECT_TRUE(IsSeparator('/'));
  EXPECT_TRUE(IsSeparator('\\'));
}

}  // namespace
}  // namespace folderbeacon::base
