// The contract of store.h, on both builds; store_posix_test.cc and
// store_windows_test.cc hold what only one platform has.
#include "internal/flood_limit/store.h"

#include <gtest/gtest.h>

#include <string>

#include "internal/system/files.h"
#include "internal/system/test_support.h"

namespace folderbeacon::flood_limit {
namespace {

using std::chrono::seconds;
using system::Access;
using system::slurp;
using system::spit;
using system::TempDir;

constexpr Nanos kStart = seconds(1000);

// Links at one moment through the state in `dir`: how many were shown.
int ShownAtOnce(const std::string& dir, int count, Nanos now) {
  int shown = 0;
  for (int i = 0; i < count; ++i) {
    const base::Result<Verdict> v = Admit(dir, [now] { return now; });
    EXPECT_TRUE(v.ok()) << v.err.message();
    if (v.value.show) ++shown;
  }
  return shown;
}

TEST(Admit, KeepsTheStateAndCountsEveryRun) {
  TempDir tmp;
  const std::string dir = tmp / "FolderBeacon";
  EXPECT_EQ(ShownAtOnce(dir, 2 * kCapacity, kStart), kCapacity);
  const base::Result<std::string> text = system::readFile(dir + "/links");
  ASSERT_TRUE(text.ok()) << text.err.message();
  EXPECT_EQ(text.value, "v1 1005000000000 1000000000000\n");
}

TEST(Admit, AStateThatCannotBeReadStartsAfresh) {
  const std::string cases[] = {
      "",
      "garbage",
      "v1 9999999999999 -",  // no line feed: written by half
      "v1 9999999999999 -\nmore\n",
      "v2 1005000000000 -\n",
      "v1 1005000000000 x\n",
      "v1  1005000000000 -\n",
      "v1 99999999999999999999999 -\n",
      std::string("v1 1005000000000 -\n\0", 20),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    TempDir tmp;
    ASSERT_TRUE(system::makeDirAll(tmp / "fb", Access::kPrivate).ok());
    spit(tmp / "fb/links", text);
    EXPECT_EQ(ShownAtOnce(tmp / "fb", kCapacity + 1, kStart), kCapacity);
    EXPECT_EQ(slurp(tmp / "fb/links"), "v1 1005000000000 1000000000000\n");
  }
}

TEST(Admit, ReadsWhatItWrote) {
  TempDir tmp;
  ASSERT_TRUE(system::makeDirAll(tmp / "fb", Access::kPrivate).ok());
  // Full again in 4 s: room for one link.
  spit(tmp / "fb/links", "v1 1004000000000 -\n");
  EXPECT_EQ(ShownAtOnce(tmp / "fb", 3, kStart), 1);
  const State written = {.fullAt = kStart + seconds(5), .heldBackAt = kStart};
  EXPECT_EQ(ParseState(slurp(tmp / "fb/links")), written);
  EXPECT_EQ(ParseState(FormatState(State{})), State{});
}

// When the state cannot be kept, or the folder cannot be locked, every link
// is shown: the limit never stops a link by failing itself.
TEST(Admit, ShowsTheLinkWhenTheStateCannotBeKept) {
  struct Case {
    std::string what;
    std::string make;  // "dir" or "file" at the path below
    std::string path;  // under the temporary directory
    std::string error;
  };
  const Case cases[] = {
      {"state file is a folder", "dir", "fb/links", "open FB/links: is a directory"},
      {"state folder is a file", "file", "fb", "mkdir FB: not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    if (c.make == "file") {
      spit(tmp / c.path, "x");
    } else {
      ASSERT_TRUE(system::makeDirAll(tmp / c.path, Access::kPrivate).ok());
    }
    for (int i = 0; i < 2 * kCapacity; ++i) {
      const base::Result<Verdict> v = Admit(tmp / "fb", [] { return kStart; });
      EXPECT_TRUE(v.value.show);
      std::string error = v.err.message();
      if (const size_t at = error.find(tmp / "fb"); at != std::string::npos) {
        error.replace(at, (tmp / "fb").size(), "FB");
      }
      EXPECT_EQ(error, c.error);
    }
  }
}

}  // namespace
}  // namespace folderbeacon::flood_limit
