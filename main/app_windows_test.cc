// Link mode on Windows, from the link to the shell calls, with the Windows
// Manager over a fake shell.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "internal/base/executable.h"
#include "internal/base/win32.h"
#include "internal/platform/windows/manager/manager.h"
#include "internal/platform/windows/manager/test_support.h"
#include "main/app.h"
#include "main/test_state_folder.h"

namespace folderbeacon::main {
namespace {

using platform::windows_manager::Manager;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Tests link mode at two levels. In the first, follow() hands a link to FollowLink with a Manager
// whose shell functions and registry are fakes, and gives back the exit status with a log of the
// shell calls in order; comparing the log shows what was touched as well as what was shown. In the
// second, runProgram() starts the built folderbeacon.exe with a raw command line and gives back
// its exit status and its two output streams. Both switch the limit on links off first, or earlier
// cases could use up what later ones need.
struct Followed {
  int status;
  std::vector<std::string> calls;
};

// Follows `link` on a machine where C:\Users\me holds a few files, and so
// does \\fs\projects, on a server this machine uses when `servers` lists it.
Followed follow(const std::string& link, const std::vector<std::string>& servers = {}) {
  // The lookup is by exact spelling, so a path that reaches the shell in another form counts as
  // missing. C:\Users\me\gone is absent on purpose, for the case that climbs to a parent folder.
  const std::map<std::string, std::uint32_t> existing = {
      {"C:\\", FILE_ATTRIBUTE_DIRECTORY},
      {"C:\\Users", FILE_ATTRIBUTE_DIRECTORY},
      {"C:\\Users\\me", FILE_ATTRIBUTE_DIRECTORY},
      {"C:\\Users\\me\\My Files", FILE_ATTRIBUTE_DIRECTORY},
      {"C:\\Users\\me\\My Files\\50% #1 \xc3\xa9t\xc3\xa9.txt", FILE_ATTRIBUTE_ARCHIVE},
      {"C:\\Users\\me\\report.pdf", FILE_ATTRIBUTE_ARCHIVE},
      {"C:\\Users\\me\\setup.exe", FILE_ATTRIBUTE_ARCHIVE},
      {"C:\\Users\\me\\run.bat", FILE_ATTRIBUTE_ARCHIVE},
      {"\\\\fs\\projects", FILE_ATTRIBUTE_DIRECTORY},
      {"\\\\fs\\projects\\Q3", FILE_ATTRIBUTE_DIRECTORY},
      {"\\\\fs\\projects\\Q3\\report.pdf", FILE_ATTRIBUTE_ARCHIVE},
  };
  // Declared before the Manager because the shell functions below hold it by reference and add to
  // its log while FollowLink runs.
  Followed run{0, {}};
  platform::windows_manager::FakeRegistry registry;
  // Each server is entered under the machine-wide key with its name as both the value's name and
  // its data. With no servers the key is not even created.
  for (const std::string& server : servers) {
    registry.keys[{platform::windows_manager::Hive::kLocalMachine,
                   std::string(platform::windows_manager::kServersKey)}][server] = server;
  }
  Manager manager = registry.manager();
  // Answers as a file system would: the attributes of a listed path, or nothing for a missing one.
  // The query is logged before the lookup, so failed probes show in the log too.
  manager.shell.attributes = [&](const std::string& path) -> std::optional<std::uint32_t> {
    run.calls.push_back("attributes " + path);
    const auto it = existing.find(path);
    if (it == existing.end()) return std::nullopt;
    return it->second;
  };
  manager.shell.showSelected = [&](const std::string& path) {
    run.calls.push_back("showSelected " + path);
    return base::Error{};
  };
  manager.shell.tell = [&](const std::string& summary, const std::string& body) {
    run.calls.push_back("tell " + summary + " | " + body);
    return base::Error{};
  };
  // Without a state folder there is no limit on links: each case is shown.
  const ScopedStateFolder noLimit(std::nullopt);
  run.status = FollowLink(manager, link);
  return run;
}

TEST(FollowLink, ShowsLocalItemsInExplorer) {
  struct Case {
    std::string link;
    std::vector<std::string> calls;
  };
  // The percent sign written %2525 is expected to come out as a single %, which takes two rounds
  // of unescaping: %2525 to %25 to %. The .exe and .bat files are only selected in their folder,
  // like the others. For the missing gone\report.pdf each parent is probed in turn until
  // C:\Users\me exists, and that folder is shown instead.
  const std::vector<Case> cases = {
      {"folderbeacon:///C:/Users/me/report.pdf",
       {R"(attributes C:\Users\me\report.pdf)", R"(showSelected C:\Users\me\report.pdf)"}},
      {"folderbeacon:///C:/Users/me/My%20Files/50%2525%20%231%20%C3%A9t%C3%A9.txt",
       {"attributes C:\\Users\\me\\My Files\\50% #1 \xc3\xa9t\xc3\xa9.txt",
        "showSelected C:\\Users\\me\\My Files\\50% #1 \xc3\xa9t\xc3\xa9.txt"}},
      {R"(folderbeacon:C:\Users\me)", {R"(attributes C:\Users\me)", R"(showSelected C:\Users\me)"}},
      {"folderbeacon://C:/Users/me/setup.exe",
       {R"(attributes C:\Users\me\setup.exe)", R"(showSelected C:\Users\me\setup.exe)"}},
      {"folderbeacon:///C:/Users/me/run.bat",
       {R"(attributes C:\Users\me\run.bat)", R"(showSelected C:\Users\me\run.bat)"}},
      {"folderbeacon:///C:/Users/me/gone/report.pdf",
       {R"(attributes C:\Users\me\gone\report.pdf)", R"(attributes C:\Users\me\gone)",
        R"(attributes C:\Users\me)", R"(showSelected C:\Users\me)"}},
  };
  for (const Case& c : cases) {
    const Followed run = follow(c.link);
    EXPECT_EQ(run.status, 0) << c.link;
    EXPECT_EQ(run.calls, c.calls) << c.link;
  }
}

TEST(FollowLink, RefusesShareLinksTouchingNothingAndTellsTheServer) {
  // With no server listed, each spelling of a share must be refused: slashes, backslashes, four
  // slashes, a user name, a port and a path that climbs above the share.
  for (const std::string link : {"folderbeacon://fs/projects/Q3/report.pdf", R"(folderbeacon:\\fs\projects)",
                                 "folderbeacon:////fs/projects/x", "folderbeacon://user@fs/projects/x",
                                 "folderbeacon://fs:445/projects/x", "folderbeacon://fs/projects/../../x"}) {
    const Followed run = follow(link);
    EXPECT_EQ(run.status, 1) << link;
    // Only the message: no file or shell call on the share's path.
    ASSERT_EQ(run.calls.size(), 1u) << link;
    EXPECT_THAT(run.calls[0], StartsWith("tell ")) << link;
    // The closing quote after fs is left out of the expected text, so a server name that goes on
    // after fs, as with a port, matches as well.
    EXPECT_THAT(run.calls[0], HasSubstr("the server \"fs")) << link;
  }
}

TEST(FollowLink, NamesTheDevicePathThatALinkStartsWithFourSlashesAndAQuestionMark) {
  // The slashes turn into backslashes and give \\?\UNC\evil\share\x. The server evil is listed
  // here, so the refusal must come from the device path itself and not from an unknown server.
  const Followed run = follow("folderbeacon:////?/UNC/evil/share/x", {"evil"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.calls, (std::vector<std::string>{
                           R"(tell FolderBeacon could not show a link | "\\?\UNC\evil\share\x" is a device )"
                           R"(path, not a file or folder: it is not shown)"}));
}

TEST(FollowLink, ShowsShareLinksOfAKnownServerAndNoOther) {
  const std::vector<std::string> report = {R"(attributes \\fs\projects\Q3\report.pdf)",
                                           R"(showSelected \\fs\projects\Q3\report.pdf)"};
  // Three spellings of one file must lead to the same two calls. In the last, x/.. is resolved
  // before the shell is asked, so no call mentions x.
  for (const std::string link :
       {"folderbeacon://fs/projects/Q3/report.pdf", R"(folderbeacon:\\fs\projects\Q3\report.pdf)",
        "folderbeacon://fs/projects/Q3/x/../report.pdf"}) {
    // The administrator's list in another letter case.
    const Followed run = follow(link, {"FS"});
    EXPECT_EQ(run.status, 0) << link;
    EXPECT_EQ(run.calls, report) << link;
  }
  // The share rules refuse a user name, a port and a ".." above the share:
  // such a link is refused on a known server too.
  for (const std::string link : {"folderbeacon://fs.corp.example/projects/Q3/report.pdf",
                                 "folderbeacon://fs:445/projects/x", "folderbeacon://nas/projects/x",
                                 "folderbeacon://user@fs/projects/x", "folderbeacon://fs/projects/../../x"}) {
    // The remaining two links fail on the name alone: nas is not listed, and the entry fs does not
    // cover the longer fs.corp.example.
    const Followed run = follow(link, {"fs"});
    EXPECT_EQ(run.status, 1) << link;
    ASSERT_EQ(run.calls.size(), 1u) << link;
    EXPECT_THAT(run.calls[0], StartsWith("tell ")) << link;
  }
}

// What one run of the program leaves behind. The status stays 0 when the program could not be
// started, but runProgram has then recorded a failure already.
struct Outcome {
  DWORD status = 0;
  std::string out, err;
};

// An inheritable handle of a new temporary file, deleted once closed.
HANDLE temporaryFile(const std::wstring& path) {
  // TRUE makes the handle inheritable; without it the child process could not write to the file.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // Deletion on close needs the DELETE access right, and sharing for deletion lets the file be
  // opened again while it is marked so.
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

std::string contentOf(HANDLE file) {
  // The child wrote through an inherited copy of this handle, and both share one file position. It
  // now stands after the last byte written, so without the rewind the read would find nothing.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  std::string text;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  // Closing the last handle deletes the file, so this function can be called only once for each
  // handle.
  CloseHandle(file);
  return text;
}

// Runs the folderbeacon.exe built beside this test's folder with the
// command line `arguments` after its name, exactly as given; its output goes
// to files, so it tells nothing in a message box.
Outcome runProgram(const std::wstring& arguments) {
  // Counts the runs within this process; together with the process id it gives each run file names
  // of its own.
  static int runs = 0;
  const std::string self = base::ExecutablePath();
  // Cuts the path twice: from C:\out\tests\t.exe the first cut leaves C:\out\tests, the second
  // C:\out\, and the program is then C:\out\folderbeacon.exe.
  const std::string dir = self.substr(0, self.find_last_of('\\'));
  const std::wstring program = *base::Widen(dir.substr(0, dir.find_last_of('\\') + 1) + "folderbeacon.exe");
  wchar_t tempDir[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, tempDir);
  // GetTempPathW returns a path that ends with a backslash and its length without the final null,
  // so the name can follow directly.
  const std::wstring temp = std::wstring(tempDir, n) + L"folderbeacon-test-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++runs);
  const HANDLE out = temporaryFile(temp + L".out"), err = temporaryFile(temp + L".err");
  EXPECT_NE(out, INVALID_HANDLE_VALUE);
  EXPECT_NE(err, INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without this flag the three handles below are ignored. Standard input gets no usable handle,
  // so the program cannot wait for typed input.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = out;
  startup.hStdError = err;
  // Only the program's name is quoted here. The arguments are added without any escaping, because
  // the tests are about how the program reads stray quotes. The string is not const since
  // CreateProcessW may write into the buffer.
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  // Without a state folder there is no limit on links: each case is shown.
  const ScopedStateFolder noLimit(std::nullopt);
  Outcome outcome;
  // TRUE passes the inheritable file handles on, and the null environment gives the child a copy
  // of this process's own.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process)) {
    ADD_FAILURE() << "cannot run " << base::Narrow(program) << ": " << base::Win32ErrorText(GetLastError());
  } else {
    // Waits at most 60 seconds. A timeout records a failure and goes on; the exit code is then
    // STILL_ACTIVE, 259, which matches none of the statuses expected below.
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    GetExitCodeProcess(process.hProcess, &outcome.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  // Read only after the wait, when the ended program has written all its output. After a failed
  // start both files are empty, and reading them still closes and deletes them.
  outcome.out = contentOf(out);
  outcome.err = contentOf(err);
  return outcome;
}

// Links that name a device path, which is refused untouched with the whole
// path in the message: what the program read from its command line.
TEST(Program, TakesTheLinkWholeFromItsCommandLine) {
  struct Case {
    std::wstring arguments;
    std::string err;
  };
  // Quotes inside the outer pair belong to the link and appear in the message as <U+0022>. So in
  // the second case "--install" is the tail of one link and not an option of its own. The third
  // case checks that letters outside ASCII arrive as UTF-8.
  const std::vector<Case> cases = {
      {LR"("folderbeacon:\\?\C:\a"b.txt")", R"(launcher error: "\\?\C:\a<U+0022>b.txt" is a device path)"},
      {LR"("folderbeacon:\\?\C:\a" "--install")",
       R"(launcher error: "\\?\C:\a<U+0022> <U+0022>--install" is a device path)"},
      {L"\"folderbeacon:\\\\?\\C:\\\u00e9t\u00e9\"",
       "launcher error: \"\\\\?\\C:\\\xc3\xa9t\xc3\xa9\" is a device path"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = runProgram(c.arguments);
    EXPECT_EQ(outcome.status, 1u) << c.err;
    EXPECT_THAT(outcome.err, StartsWith(c.err));
    // A successful install writes a line to standard output, so empty output also shows that
    // --install was not acted on.
    EXPECT_EQ(outcome.out, "");
  }
}

TEST(Program, EndsWithTheUsageTextOnACommandLineError) {
  // One unknown option and one argument with a quote in its middle: both must end with status 2
  // and the usage text on standard output.
  for (const std::wstring arguments : {L"--bogus", LR"(-- a"b)"}) {
    const Outcome outcome = runProgram(arguments);
    EXPECT_EQ(outcome.status, 2u);
    EXPECT_THAT(outcome.out, StartsWith("FolderBeacon " FOLDERBEACON_VERSION
                                        " - install/uninstall/check for folderbeacon:// protocol"));
  }
  // The reasons go to standard error, apart from the usage text, and differ between the two cases,
  // so each is run once more. The unknown option is named with a single dash, however it was
  // typed.
  EXPECT_THAT(runProgram(LR"(-- a"b)").err, StartsWith("a double quote stands inside an argument"));
  EXPECT_THAT(runProgram(L"--bogus").err, StartsWith("flag provided but not defined: -bogus"));
}

}  // namespace
}  // namespace folderbeacon::main
