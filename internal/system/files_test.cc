// The contract of files.h, on both builds; files_posix_test.cc and
// files_windows_test.cc hold what only one platform has.
#include "internal/system/files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "internal/system/test_support.h"

namespace folderbeacon::system {
namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// The Win32 codes of the reasons that differ from POSIX's.
constexpr unsigned long kFileNotFound = 2, kPathNotFound = 3, kDirNotEmpty = 145;

// Replaces one file three times, with a name outside ASCII that must survive the conversion to
// UTF-16 on Windows.
TEST(ReplaceFile, WritesWholeAndReplaces) {
  TempDir dir;
  const std::string path = dir / "caf\u00e9 \U0001f600.txt";
  ASSERT_TRUE(replaceFile(path, "one", Access::kPrivate).ok());
  // The s suffix keeps all 11 bytes; as a plain C string the text would end at the NUL after 5.
  // The "\r\n" must come back unchanged on both platforms. This call also takes the path without
  // flushing.
  ASSERT_TRUE(replaceFile(path, "two\r\n\0three"s, Access::kPrivate, false).ok());
  EXPECT_EQ(slurp(path), "two\r\n\0three"s);
  // With no bytes to write, writeAll's loop never runs, yet the empty new file must still replace
  // the old text.
  ASSERT_TRUE(replaceFile(path, "", Access::kEveryone).ok());
  EXPECT_EQ(slurp(path), "");
  // The temporary file is gone: only the file itself is left.
  EXPECT_THAT(dir.names(), ElementsAre("caf\u00e9 \U0001f600.txt"));
}

TEST(ReplaceFile, LeavesWhatStandsWhenItCannotWrite) {
  TempDir dir;
  spit(dir / "file", "old text\n");
  ASSERT_TRUE(makeDirAll(dir / "folder", Access::kEveryone).ok());
  struct Case {
    std::string path, want;
  };
  // The first two reasons read the same on both platforms, as they do not come from a system
  // call's own code. The last does: the missing parent folder is ENOENT on POSIX but "path not
  // found" on Windows.
  const Case cases[] = {
      {dir / "folder", "open " + (dir / "folder") + ": is a directory"},
      {dir / "a\0b"s, "open " + (dir / "a\0b"s) + ": invalid argument"},
      {dir / "missing/x", "open " + (dir / "missing/x") + ": " + ReasonText(ENOENT, kPathNotFound)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(replaceFile(c.path, "a new text", Access::kEveryone).message(), c.want);
  EXPECT_EQ(slurp(dir / "file"), "old text\n");
  EXPECT_THAT(dir.names(), UnorderedElementsAre("file", "folder")) << "a temporary file was left";
}

TEST(ReadFile, ContentOrTheSystemsReason) {
  TempDir dir;
  ASSERT_TRUE(replaceFile(dir / "f", "abc\0d"s, Access::kPrivate).ok());
  EXPECT_EQ(readFile(dir / "f").value, "abc\0d"s);
  // Here the folder exists and only the file is missing, so the Windows code is 2, not the 3 of a
  // missing parent.
  EXPECT_EQ(readFile(dir / "none").err.message(),
            "open " + (dir / "none") + ": " + ReasonText(ENOENT, kFileNotFound));
}

TEST(MakeDirAll, MakesEachMissingFolder) {
  TempDir dir;
  const std::string deep = dir / "a/b/c";
  ASSERT_TRUE(makeDirAll(deep, Access::kPrivate).ok());
  EXPECT_TRUE(fileExists(deep));
  EXPECT_TRUE(makeDirAll(deep, Access::kPrivate).ok()) << "an existing folder is success";
  ASSERT_TRUE(replaceFile(dir / "file", "", Access::kPrivate).ok());
  // What stands at the path is a file, so "already exists" must not count as success.
  EXPECT_EQ(makeDirAll(dir / "file", Access::kPrivate).message(),
            "mkdir " + (dir / "file") + ": not a directory");
  // The error names "file", the first folder that cannot be made, and not the deeper path that was
  // asked for.
  EXPECT_EQ(makeDirAll(dir / "file/sub", Access::kPrivate).message(),
            "mkdir " + (dir / "file") + ": not a directory");
}

TEST(RemoveIfOurs, OnlyOursAndOnlyWhatExists) {
  TempDir dir;
  const Error notOurs = Error::New("not ours");
  ASSERT_TRUE(replaceFile(dir / "ours", "ours", Access::kPrivate).ok());
  ASSERT_TRUE(replaceFile(dir / "theirs", "theirs", Access::kPrivate).ok());
  // Its ending would satisfy isOurs; being 4 bytes over 1 MiB is what keeps it.
  ASSERT_TRUE(replaceFile(dir / "big", std::string(size_t(1) << 20, 'x') + "ours", Access::kPrivate).ok());
  ASSERT_TRUE(makeDirAll(dir / "empty", Access::kPrivate).ok());
  ASSERT_TRUE(makeDirAll(dir / "full/sub", Access::kPrivate).ok());
  auto isOurs = [](std::string_view content) { return content.ends_with("ours"); };
  // "none" succeeds because a missing path is already removed. An empty folder goes without isOurs
  // being asked, while a full one fails with the system's reason.
  const std::pair<std::string, std::string> cases[] = {
      {"ours", ""},        {"theirs", "not ours"},
      {"big", "not ours"}, {"none", ""},
      {"empty", ""},       {"full", "remove " + (dir / "full") + ": " + ReasonText(ENOTEMPTY, kDirNotEmpty)},
  };
  for (const auto& [name, want] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(removeIfOurs(dir / name, isOurs, notOurs).message(), want);
  }
  EXPECT_THAT(dir.names(), UnorderedElementsAre("big", "full", "theirs"));
  EXPECT_TRUE(removeIfExists(dir / "theirs").ok());
  EXPECT_TRUE(removeIfExists(dir / "theirs").ok()) << "a missing file is fine";
  EXPECT_FALSE(fileExists(dir / "ours"));
  EXPECT_FALSE(fileExists(dir / "theirs"));
}

// A temporary name is the file's name between dots, then six letters or digits: "Ab3xY9" fits,
// "short" has five and "Ab3xY9x" seven.
TEST(RemoveLeftoverTemporaries, OnlyTheFilesNamedAsItsTemporaries) {
  TempDir dir;
  for (const std::string name :
       {"state", ".state.Ab3xY9", ".state.short", ".other.Ab3xY9", ".state.Ab3xY9x"}) {
    ASSERT_TRUE(replaceFile(dir / name, "x", Access::kPrivate).ok());
  }
  // Fits by name, "dir123" being six characters, but must stay because it is a folder.
  ASSERT_TRUE(makeDirAll(dir / ".state.dir123", Access::kPrivate).ok());
  removeLeftoverTemporaries(dir / "state");
  EXPECT_THAT(dir.names(), UnorderedElementsAre("state", ".state.short", ".other.Ab3xY9", ".state.Ab3xY9x",
                                                ".state.dir123"));
}

TEST(DirectoryLock, ExcludesEveryOtherHolderUntilDestroyed) {
  TempDir dir;
  // An optional, so that the test can destroy the lock while the second thread is waiting for it.
  std::optional<DirectoryLock> first(std::in_place);
  ASSERT_TRUE(first->lock(dir.path()).ok());
  EXPECT_TRUE(first->held());
  std::atomic<bool> taken = false;
  std::thread second([&] {
    DirectoryLock lock;
    EXPECT_TRUE(lock.lock(dir.path()).ok());
    // Set while the second lock is held, so true means that lock() has returned.
    taken = true;
  });
  // Time for the second thread to reach lock(). If it is slower, the check below still passes, so
  // a loaded machine cannot fail a working lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // EXPECT, not ASSERT: returning here would destroy a thread not yet joined, which ends the
  // program.
  EXPECT_FALSE(taken) << "two holders at once";
  // Must come before the join, which would otherwise wait for a thread that waits for this lock.
  first.reset();
  second.join();
  EXPECT_TRUE(taken);

  DirectoryLock none;
  // Only the start is compared: Windows goes on with "\.lock", the file it opens, and the reasons
  // differ too.
  EXPECT_THAT(none.lock(dir / "missing").message(), HasSubstr("open " + (dir / "missing")));
  EXPECT_FALSE(none.held());
}

}  // namespace
}  // namespace folderbeacon::system
