#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "internal/base/win32.h"
#include "internal/system/files.h"
#include "internal/system/test_support_windows.h"

namespace folderbeacon::system {
namespace {

using namespace std::string_literals;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
  std::ifstream in(fs::path(*base::Widen(path)), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(ReplaceFileWindows, WritesWholeAndReplaces) {
  TempDir dir;
  const std::string path = dir / "caf\u00e9 \U0001f600.txt";
  ASSERT_TRUE(replaceFile(path, "one", 0600).ok());
  ASSERT_TRUE(replaceFile(path, "two\r\n\0three"s, 0600, false).ok());
  EXPECT_EQ(slurp(path), "two\r\n\0three"s);
  // The temporary file is gone: only the file itself is left.
  EXPECT_THAT(dir.names(), ::testing::ElementsAre("caf\u00e9 \U0001f600.txt"));
}

TEST(ReplaceFileWindows, RefusesWhatItCannotName) {
  TempDir dir;
  ASSERT_TRUE(fs::create_directory(fs::path(*base::Widen(dir / "folder"))));
  struct Case {
    std::string path, want;
  };
  const std::vector<Case> cases = {
      {dir / "folder", "open " + (dir / "folder") + ": is a directory"},
      {dir / "a\0b"s, "open " + (dir / "a\0b"s) + ": invalid argument"},
      {dir / "bad\xff", "open " + (dir / "bad\xff") + ": not valid UTF-8"},
      {dir / "missing\\x",
       "open " + (dir / "missing\\x") + ": " + base::Win32ErrorText(ERROR_PATH_NOT_FOUND)},
  };
  for (const Case& c : cases) EXPECT_EQ(replaceFile(c.path, "x", 0600).message(), c.want);
  EXPECT_THAT(dir.names(), ::testing::ElementsAre("folder"));
}

TEST(ReadFileWindows, ContentOrTheSystemsReason) {
  TempDir dir;
  ASSERT_TRUE(replaceFile(dir / "f", "abc", 0600).ok());
  EXPECT_EQ(readFile(dir / "f").value, "abc");
  EXPECT_EQ(readFile(dir / "none").err.message(),
            "open " + (dir / "none") + ": " + base::Win32ErrorText(ERROR_FILE_NOT_FOUND));
}

TEST(MakeDirAllWindows, MakesEachMissingFolder) {
  TempDir dir;
  const std::string deep = dir / "a\\b/c";
  ASSERT_TRUE(makeDirAll(deep, 0700).ok());
  EXPECT_TRUE(fileExists(deep));
  EXPECT_TRUE(makeDirAll(deep, 0700).ok());
  ASSERT_TRUE(replaceFile(dir / "file", "", 0600).ok());
  EXPECT_EQ(makeDirAll(dir / "file", 0700).message(), "mkdir " + (dir / "file") + ": not a directory");
}

TEST(RemoveWindows, OnlyOursAndOnlyWhatExists) {
  TempDir dir;
  const Error notOurs = Error::New("not ours");
  ASSERT_TRUE(replaceFile(dir / "ours", "ours", 0600).ok());
  ASSERT_TRUE(replaceFile(dir / "theirs", "theirs", 0600).ok());
  auto isOurs = [](std::string_view content) { return content == "ours"; };
  EXPECT_TRUE(removeIfOurs(dir / "ours", isOurs, notOurs).ok());
  EXPECT_EQ(removeIfOurs(dir / "theirs", isOurs, notOurs).message(), "not ours");
  EXPECT_TRUE(removeIfOurs(dir / "none", isOurs, notOurs).ok());
  EXPECT_TRUE(removeIfExists(dir / "theirs").ok());
  EXPECT_TRUE(removeIfExists(dir / "theirs").ok());
  EXPECT_FALSE(fileExists(dir / "ours"));
  EXPECT_FALSE(fileExists(dir / "theirs"));
}

TEST(RemoveLeftoverTemporariesWindows, OnlyTheFilesNamedAsItsTemporaries) {
  TempDir dir;
  for (const std::string name :
       {"state", ".state.Ab3xY9", ".state.short", ".other.Ab3xY9", ".state.Ab3xY9x"}) {
    ASSERT_TRUE(replaceFile(dir / name, "x", 0600).ok());
  }
  removeLeftoverTemporaries(dir / "state");
  EXPECT_THAT(dir.names(),
              ::testing::UnorderedElementsAre("state", ".state.short", ".other.Ab3xY9", ".state.Ab3xY9x"));
}

TEST(DirectoryLockWindows, HeldUntilDestroyed) {
  TempDir dir;
  const std::wstring lockFile = *base::Widen(dir / ".lock");
  // Whether another handle could take the lock at once.
  auto free = [&] {
    HANDLE h = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    OVERLAPPED whole = {};
    const bool taken =
        LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole);
    CloseHandle(h);
    return taken;
  };
  {
    DirectoryLock lock;
    ASSERT_TRUE(lock.lock(dir / "").ok());
    EXPECT_TRUE(lock.held());
    EXPECT_FALSE(free());
  }
  EXPECT_TRUE(free());
  DirectoryLock none;
  EXPECT_THAT(none.lock(dir / "missing").message(), HasSubstr("open " + (dir / "missing") + "\\.lock: "));
  EXPECT_FALSE(none.held());
}

}  // namespace
}  // namespace folderbeacon::system
