// What only the Windows store has: LOCALAPPDATA.
#include <gtest/gtest.h>

#include <string>

#include "internal/flood_limit/store.h"
#include "internal/system/test_support.h"

namespace folderbeacon::flood_limit {
namespace {

using system::ScopedEnv;
using system::TempDir;

TEST(StateDirWindows, AFolderInTheUsersLocalAppData) {
  TempDir tmp;
  {
    ScopedEnv set("LOCALAPPDATA", tmp.path());
    EXPECT_EQ(StateDir(), tmp / "FolderBeacon");
  }
  // "C:" means the current folder on that drive, which exists, so only the absolute path check can
  // refuse it; the last one is absolute and fails because no such folder is there.
  for (const char* bad : {"relative\\dir", "C:", "C:\\no\\such\\folder"}) {
    ScopedEnv set("LOCALAPPDATA", bad);
    EXPECT_EQ(StateDir(), "") << bad;
  }
  {
    ScopedEnv unset("LOCALAPPDATA", std::nullopt);
    EXPECT_EQ(StateDir(), "");
  }
}

}  // namespace
}  // namespace folderbeacon::flood_limit
