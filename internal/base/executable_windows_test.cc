#include <gtest/gtest.h>

#include <string>

#include "internal/base/executable.h"

namespace folderbeacon::base {
namespace {

TEST(ExecutablePathWindows, TheTestProgramsOwnAbsolutePath) {
  const std::string path = ExecutablePath();
  // A drive letter and its root ("Z:\...", wine's view of the build tree).
  ASSERT_GE(path.size(), 3u) << path;
  EXPECT_EQ(path.substr(1, 2), ":\\") << path;
  EXPECT_TRUE(path.ends_with("\\base_test.exe")) << path;
}

}  // namespace
}  // namespace folderbeacon::base
