#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "internal/base/win32.h"
#include "internal/flood_limit/store.h"
#include "internal/system/files.h"
#include "internal/system/test_support_windows.h"

namespace folderbeacon::flood_limit {
namespace {

using std::chrono::seconds;
using system::TempDir;
namespace fs = std::filesystem;

// Sets LOCALAPPDATA for one scope.
struct ScopedLocalAppData {
  explicit ScopedLocalAppData(const wchar_t* value) {
    wchar_t buf[32768];
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", buf, DWORD(std::size(buf)));
    if (n > 0) old = std::wstring(buf, n);
    SetEnvironmentVariableW(L"LOCALAPPDATA", value);
  }
  ~ScopedLocalAppData() { SetEnvironmentVariableW(L"LOCALAPPDATA", old.empty() ? nullptr : old.c_str()); }
  std::wstring old;
};

TEST(AdmitWindows, KeepsTheStateAndCountsEveryRun) {
  TempDir tmp;
  const std::string dir = tmp / "FolderBeacon";
  const Nanos start = seconds(1000);
  int shown = 0;
  for (int i = 0; i < 2 * kCapacity; ++i) {
    const base::Result<Verdict> v = Admit(dir, [start] { return start; });
    ASSERT_TRUE(v.ok()) << v.err.message();
    if (v.value.show) ++shown;
  }
  EXPECT_EQ(shown, kCapacity);
  const base::Result<std::string> text = system::readFile(dir + "\\links");
  ASSERT_TRUE(text.ok()) << text.err.message();
  EXPECT_TRUE(ParseState(text.value).has_value()) << text.value;
}

TEST(StateDirWindows, AFolderInTheUsersLocalAppData) {
  TempDir tmp;
  const std::wstring wide = tmp.path().wstring();
  {
    ScopedLocalAppData set(wide.c_str());
    EXPECT_EQ(StateDir(), tmp / "FolderBeacon");
  }
  for (const wchar_t* bad : {L"relative\\dir", L"C:", L"C:\\no\\such\\folder"}) {
    ScopedLocalAppData set(bad);
    EXPECT_EQ(StateDir(), "") << base::Narrow(bad);
  }
  {
    ScopedLocalAppData unset(nullptr);
    EXPECT_EQ(StateDir(), "");
  }
}

}  // namespace
}  // namespace folderbeacon::flood_limit
