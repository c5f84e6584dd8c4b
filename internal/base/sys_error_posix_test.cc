/*
 * Compares signal texts with glibc's own words, lowered at the front; 1000 lies beyond the signal
 * numbers and so shows the numbered fallback.
 */
#include "internal/base/sys_error_posix.h"

#include <gtest/gtest.h>

#include <csignal>

namespace folderbeacon::base {
namespace {

TEST(SignalText, ShortLowerCaseDescription) {
  EXPECT_EQ(SignalText(SIGKILL), "killed");
  EXPECT_EQ(SignalText(SIGSEGV), "segmentation fault");
  EXPECT_EQ(SignalText(SIGTERM), "terminated");
  EXPECT_EQ(SignalText(SIGINT), "interrupt");
  EXPECT_EQ(SignalText(SIGABRT), "aborted");
  EXPECT_EQ(SignalText(1000), "signal 1000");
}

}  // namespace
}  // namespace folderbeacon::base
