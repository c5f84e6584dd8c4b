// The real network client. Its mapped drives cannot be made here (wine has
// no share client), so this proves only that local drives and paths are not
// taken for shares.
#include <gtest/gtest.h>

#include "internal/system/network.h"

namespace folderbeacon::system {
namespace {

TEST(RealNetwork, KnowsNoShareForALocalDriveOrPath) {
  const Network network = RealNetwork();
  EXPECT_EQ(network.connectionOf("C:"), std::nullopt);
  EXPECT_EQ(network.connectionOf("not a drive"), std::nullopt);
  EXPECT_EQ(network.universalNameOf("C:\\windows"), std::nullopt);
  EXPECT_EQ(network.universalNameOf("C:\\\xff"), std::nullopt);
}

}  // namespace
}  // namespace folderbeacon::system
