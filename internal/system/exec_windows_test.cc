/*
 * Runs runCommand, runCommandWithInput and findExecutable against real processes and real folders
 * on Windows. A small child program echoes its arguments, writes to both output streams, exits
 * with a given code or copies its input, so what comes back shows what the child received. Lookup
 * tests swap the process-wide PATH and, once, the current folder, and put both back before the
 * next test relies on them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "internal/base/executable.h"
#include "internal/base/text.h"
#include "internal/base/win32.h"
#include "internal/system/exec.h"
#include "internal/system/files.h"
#include "internal/system/test_support_windows.h"

namespace folderbeacon::system {
namespace {

using namespace std::string_literals;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// exec_test_child.exe, built beside this test.
std::string child() {
  const std::string self = base::ExecutablePath();
  // The cut keeps the backslash, so the name has a separator and runCommand starts it without a
  // PATH search.
  return self.substr(0, self.find_last_of('\\') + 1) + "exec_test_child.exe";
}

// Sets PATH for one scope.
struct ScopedPath {
  explicit ScopedPath(const std::string& value) {
    wchar_t buf[32768];
    const DWORD n = GetEnvironmentVariableW(L"PATH", buf, DWORD(std::size(buf)));
    old = std::wstring(buf, n);
    // The value must be valid UTF-8, as the result of Widen is dereferenced unchecked.
    SetEnvironmentVariableW(L"PATH", base::Widen(value)->c_str());
  }
  ~ScopedPath() { SetEnvironmentVariableW(L"PATH", old.c_str()); }
  std::wstring old;
};

TEST(RunCommandWindows, PassesArgvZeroAndArgsExactly) {
  // The first entry doubles as the child's mode. The empty one would vanish from the command line
  // without quotes. In the sixth, the two backslashes before the blank stay two, the one before
  // the quote becomes three, and the last one becomes two before the closing quote.
  const std::vector<std::string> args = {
      "args",   "a b",     "", "x\"y", "back\\", "back\\\\ \\\"q\\", "\u00e9t\u00e9 \u65e5\u672c \U0001f600",
      "%PATH%", "&|<>^ !",
  };
  const Result<std::string> r = runCommand(child(), args);
  ASSERT_TRUE(r.ok()) << r.err.message() << r.value;
  std::string want = child() + "\n";
  for (const std::string& arg : args) want += arg + "\n";
  EXPECT_EQ(r.value, want);
}

TEST(RunCommandWindows, ReportsHowTheChildEndedAndKeepsTheOrder) {
  struct Case {
    std::vector<std::string> args;
    std::string wantOut, wantErr;
  };
  // Output order holds because both streams share one handle and so one file position. Exit codes
  // are unsigned 32-bit: 4294967296 - 1073741819 = 3221225477.
  const std::vector<Case> cases = {
      {{"both"}, "out1\nerr\nout2\n", ""},
      {{"exit", "3"}, "", "exit status 3"},
      {{"exit", "-1073741819"}, "", "exit status 3221225477"},
      // Standard input is the null device.
      {{"cat"}, "", ""},
  };
  for (const Case& c : cases) {
    const Result<std::string> r = runCommand(child(), c.args);
    EXPECT_EQ(r.value, c.wantOut) << c.args[0];
    EXPECT_EQ(r.err.message(), c.wantErr) << c.args[0];
  }
  // The s suffix keeps the text past its NUL byte; a plain literal would end there.
  const Result<std::string> fed = runCommandWithInput(child(), {"cat"}, "line\r\n\0\xff end"s);
  EXPECT_TRUE(fed.ok()) << fed.err.message();
  EXPECT_EQ(fed.value, "line\r\n\0\xff end"s);
}

TEST(RunCommandWindows, RefusesWhatCannotBeHandedOnWithoutStartingAnything) {
  TempDir dir;
  const std::string marker = dir / "ran";
  std::ofstream(dir.path() / "script.bat") << "echo ran > \"" << marker << "\"\r\n";
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string want;
  };
  // The first three are refused before any process is created; the missing program fails only in
  // CreateProcessW, since a name with a separator skips the lookup.
  const std::vector<Case> cases = {
      {child(), {"args", "a\0b"s}, "exec: " + base::Quote(child()) + ": invalid argument"},
      {child(), {"args", "\xff"}, "exec: " + base::Quote(child()) + ": argument is not valid UTF-8"},
      {dir / "script.bat", {}, "fork/exec " + (dir / "script.bat") + ": a batch file is not run"},
      {dir / "missing.exe",
       {},
       "fork/exec " + (dir / "missing.exe") + ": " + base::Win32ErrorText(ERROR_FILE_NOT_FOUND)},
  };
  for (const Case& c : cases) EXPECT_EQ(runCommand(c.name, c.args).err.message(), c.want);
  EXPECT_FALSE(fileExists(marker));
}

TEST(FindExecutableWindows, SearchesPathForProgramsOnly) {
  TempDir dir;
  fs::create_directories(dir.path() / "first");
  fs::create_directories(dir.path() / "second");
  fs::copy_file(fs::path(*base::Widen(child())), dir.path() / "second" / "tool.exe");
  std::ofstream(dir.path() / "first" / "tool.bat") << "echo\r\n";
  std::ofstream(dir.path() / "first" / "other.cmd") << "echo\r\n";
  {
    // The doubled semicolon makes an empty entry, which the search must skip and not take for the
    // current folder.
    ScopedPath path(dir / "first;;" + dir / "second");
    EXPECT_EQ(findExecutable("tool").value, dir / "second\\tool.exe");
    // The suffix matches in any case, so nothing is appended, and the result keeps the caller's
    // spelling.
    EXPECT_EQ(findExecutable("TOOL.EXE").value, dir / "second\\TOOL.EXE");
    EXPECT_EQ(findExecutable("other").err.message(), "exec: \"other\": executable file not found in %PATH%");
    const Result<std::string> run = runCommand("tool", {"exit", "4"});
    EXPECT_EQ(run.err.message(), "exit status 4");
  }
  {
    // A relative entry is reported as such only when it holds a match; this one holds none.
    ScopedPath path("relative");
    EXPECT_EQ(findExecutable("tool").err.message(), "exec: \"tool\": executable file not found in %PATH%");
  }
  {
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    ScopedPath path("second");
    const Result<std::string> found = findExecutable("tool");
    EXPECT_EQ(found.err.message(),
              "exec: \"tool\": cannot run executable found relative to current directory");
    fs::current_path(cwd);
  }
  // A name with a separator is checked directly, so the reason is specific and not a failed PATH
  // search.
  EXPECT_THAT(findExecutable(dir / "first").err.message(), HasSubstr("is a directory"));
  EXPECT_THAT(findExecutable(dir / "first\\tool.bat").err.message(), HasSubstr("a batch file is not run"));
}

}  // namespace
}  // namespace folderbeacon::system
