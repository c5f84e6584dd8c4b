/*
 * Checks on Windows how files are replaced, folder chains made and a folder locked, each test in
 * its own TempDir. Failures are compared by message, so the path and the wording in it are part of
 * what is tested.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "internal/base/win32.h"
#include "internal/system/files.h"
#include "internal/system/test_support.h"

namespace folderbeacon::system {
namespace {

using ::testing::HasSubstr;

TEST(ReplaceFileWindows, RefusesWhatItCannotName) {
  TempDir dir;
  // The byte 0xFF occurs in no UTF-8 text, so this path has no UTF-16 form to open.
  EXPECT_EQ(replaceFile(dir / "bad\xff", "x", Access::kPrivate).message(),
            "open " + (dir / "bad\xff") + ": not valid UTF-8");
  EXPECT_EQ(replaceFile(dir / "missing\\x", "x", Access::kPrivate).message(),
            "open " + (dir / "missing\\x") + ": " + base::Win32ErrorText(ERROR_PATH_NOT_FOUND));
  // Neither refusal may leave a file behind, not even a temporary one.
  EXPECT_TRUE(dir.names().empty());
}

TEST(MakeDirAllWindows, EitherSeparatorCutsThePath) {
  TempDir dir;
  const std::string deep = dir / "a\\b/c";
  ASSERT_TRUE(makeDirAll(deep, Access::kPrivate).ok());
  EXPECT_TRUE(fileExists(deep));
  // A folder that already exists counts as success.
  EXPECT_TRUE(makeDirAll(deep, Access::kPrivate).ok());
}

TEST(DirectoryLockWindows, HeldOnTheFileLockInTheFolder) {
  TempDir dir;
  const std::wstring lockFile = *base::Widen(dir / ".lock");
  // Whether another handle could take the lock at once.
  auto free = [&] {
    HANDLE h = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    OVERLAPPED whole = {};
    // The lock belongs to the handle, so a second handle conflicts even within one process.
    // Without LOCKFILE_FAIL_IMMEDIATELY the probe would wait for the lock instead of reporting it.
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
