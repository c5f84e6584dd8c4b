/*
 * Runs the Manager's OpenTarget, OpenShare and Notify against a recording shell, and
 * NetworkServerOf directly. A test builds a FakeShell, sets which paths exist, which the shell
 * refuses and which servers are known, then asks its manager() to show something. The shell tests
 * compare the whole ordered call list, so an extra query fails a test as surely as a missing one,
 * and a refusal before any call must leave the list empty. Completing a path is not faked:
 * OpenTarget still goes through base::FullPathName, so the expected calls hold full paths, not the
 * text passed in.
 */
#include "internal/platform/windows/manager/manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "internal/platform/windows/manager/test_support.h"

namespace folderbeacon::platform::windows_manager {
namespace {

using namespace std::string_literals;
using ::testing::HasSubstr;

// Stands for a plain file: the Manager tests just the directory and hidden bits, and this value
// has neither.
constexpr std::uint32_t kFile = FILE_ATTRIBUTE_ARCHIVE;
constexpr std::uint32_t kFolder = FILE_ATTRIBUTE_DIRECTORY;

// A shell over a few existing paths that records every call in order, with
// a registry and a network client that know no server unless a test says so.
struct FakeShell {
  // Looked up by exact text, so a key must be spelled as the Manager asks for it: backslashes, and
  // no trailing one except on a drive root. The bare server \\fs has no entry, since the walk up a
  // share has to stop at the share.
  std::map<std::string, std::uint32_t> existing = {
      {"C:\\", kFolder},
      {"C:\\Users", kFolder},
      {"C:\\Users\\me", kFolder},
      {"C:\\Users\\me\\report.pdf", kFile},
      {"C:\\Users\\me\\setup.exe", kFile},
      {"C:\\Users\\me\\run.bat", kFile},
      {"\\\\fs\\projects", kFolder},
      {"\\\\fs\\projects\\Q3", kFolder},
      {"\\\\fs\\projects\\Q3\\report.pdf", kFile},
  };
  // The answer of showSelected for a path not in `refused`; success unless a test sets it.
  Error showError;
  // Paths that showSelected refuses, as a shell refuses one that is too long.
  std::set<std::string> refused;
  // A call is recorded before its outcome is decided, so failed queries and refused paths are in
  // the list too.
  std::vector<std::string> calls;
  FakeRegistry registry;

  // The lambdas hold `this`, so the FakeShell must outlive the Manager it returns, and a copied
  // FakeShell needs its own manager() call to record into the copy. Changes to the fields after
  // the call are still seen, as the lambdas read them when they run.
  Manager manager() {
    Manager m = registry.manager();
    m.shell.attributes = [this](const std::string& path) -> std::optional<std::uint32_t> {
      calls.push_back("attributes " + path);
      const auto it = existing.find(path);
      if (it == existing.end()) return std::nullopt;
      return it->second;
    };
    m.shell.showSelected = [this](const std::string& path) {
      calls.push_back("showSelected " + path);
      // Checked ahead of showError, so one path can fail while its parents succeed, which the walk
      // above a long path depends on.
      if (refused.count(path) != 0) return Error::New("SHParseDisplayName " + path + ": refused");
      return showError;
    };
    m.shell.tell = [this](const std::string& summary, const std::string& body) {
      calls.push_back("tell " + summary + " | " + body);
      return Error{};
    };
    return m;
  }
};

// Follows OpenTarget's two outcomes: the item exists and is shown after a single query, or its
// parents are asked one by one until a directory answers.
TEST(OpenTarget, ShowsTheItemOrTheNearestFolderAndTouchesNothingElse) {
  struct Case {
    std::string path;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {R"(C:\Users\me\report.pdf)",
       {R"(attributes C:\Users\me\report.pdf)", R"(showSelected C:\Users\me\report.pdf)"}},
      {"C:/Users/me/report.pdf",
       {R"(attributes C:\Users\me\report.pdf)", R"(showSelected C:\Users\me\report.pdf)"}},
      {R"(C:\Users\x\..\me\.\report.pdf)",
       {R"(attributes C:\Users\me\report.pdf)", R"(showSelected C:\Users\me\report.pdf)"}},
      {R"(C:\Users\me\)", {R"(attributes C:\Users\me)", R"(showSelected C:\Users\me)"}},
      // Programs and batch files are only selected: no call can run them.
      {R"(C:\Users\me\setup.exe)",
       {R"(attributes C:\Users\me\setup.exe)", R"(showSelected C:\Users\me\setup.exe)"}},
      {R"(C:\Users\me\run.bat)",
       {R"(attributes C:\Users\me\run.bat)", R"(showSelected C:\Users\me\run.bat)"}},
      {R"(C:\Users\me\gone\away.pdf)",
       {R"(attributes C:\Users\me\gone\away.pdf)", R"(attributes C:\Users\me\gone)",
        R"(attributes C:\Users\me)", R"(showSelected C:\Users\me)"}},
      // A file is no folder to show in place of what is below it.
      {R"(C:\Users\me\report.pdf\page)",
       {R"(attributes C:\Users\me\report.pdf\page)", R"(attributes C:\Users\me\report.pdf)",
        R"(attributes C:\Users\me)", R"(showSelected C:\Users\me)"}},
      {R"(C:\gone)", {R"(attributes C:\gone)", R"(attributes C:\)", R"(showSelected C:\)"}},
      {"C:", {R"(attributes C:\)", R"(showSelected C:\)"}},
  };
  for (const Case& c : cases) {
    // A fresh shell for each case, so the list holds the calls of that path alone.
    FakeShell shell;
    EXPECT_TRUE(shell.manager().OpenTarget(c.path).ok()) << c.path;
    EXPECT_EQ(shell.calls, c.calls) << c.path;
  }
}

// The refusals come from three places in OpenTarget: the NUL and UTF-8 checks, the server test on
// the text as given, and a second server test on the full path, which catches device names such as
// NUL that look like ordinary files until Windows completes them.
TEST(OpenTarget, RefusesNetworkDevicesAndUnreadableNamesBeforeAnyCall) {
  struct Case {
    std::string path;
    std::string error;
  };
  // In \\\x the third separator ends the server name at once, so the name is empty but still
  // present, and the path is refused as a network path. The `s` suffix on the NUL row matters:
  // without it the literal would end at the NUL, and the test would pass an ordinary path ending
  // in "a".
  const std::vector<Case> cases = {
      {R"(\\fs\projects\Q3\report.pdf)", R"(is on the server "fs")"},
      {"//fs/projects", R"(is on the server "fs")"},
      {R"(\/fs\projects)", R"(is on the server "fs")"},
      {R"(\\\x)", R"(is on the server "")"},
      {R"(\\?\C:\Users\me\report.pdf)", "is a device path"},
      {R"(\\?\UNC\fs\projects)", "is a device path"},
      {R"(\\.\PIPE\x)", "is a device path"},
      {R"(C:\Users\me\NUL)", "names a device"},
      {R"(C:\Users\me\COM1)", "names a device"},
      {"C:\\Users\\me\\a\0b"s, "holds a NUL byte"},
      {"C:\\Users\\me\\\xff.pdf", "not UTF-8"},
  };
  for (const Case& c : cases) {
    FakeShell shell;
    const Error err = shell.manager().OpenTarget(c.path);
    EXPECT_THAT(err.message(), HasSubstr(c.error)) << c.path;
    EXPECT_TRUE(shell.calls.empty()) << c.path;
  }
}

TEST(OpenTarget, FailsWhenNoFolderAboveExistsAndPassesTheShellsError) {
  FakeShell shell;
  EXPECT_THAT(shell.manager().OpenTarget(R"(Q:\x\y)").message(),
              HasSubstr("does not exist, and neither does any folder above it"));
  EXPECT_EQ(shell.calls,
            (std::vector<std::string>{R"(attributes Q:\x\y)", R"(attributes Q:\x)", R"(attributes Q:\)"}));

  // The item exists but showing it fails. Its path is far below MAX_PATH, so no parent is tried
  // and the shell's error comes back unchanged.
  FakeShell noDesktop;
  noDesktop.showError = Error::New("Explorer did not show C:\\Users\\me: the shell answered S_FALSE");
  EXPECT_EQ(noDesktop.manager().OpenTarget(R"(C:\Users\me)").message(), noDesktop.showError.message());
}

TEST(OpenTarget, TellsThatAHiddenItemIsSelectedOnlyWhileExplorerShowsHiddenItems) {
  FakeShell shell;
  // The hidden bit is added to the file's own, as OpenTarget tests that single bit in the
  // attributes it has already fetched and makes no second query.
  shell.existing[R"(C:\Users\me\.secret)"] = kFile | FILE_ATTRIBUTE_HIDDEN;
  EXPECT_TRUE(shell.manager().OpenTarget(R"(C:\Users\me\.secret)").ok());
  // The message comes after the item is shown, and only when that succeeded; OpenTarget returns
  // the result of showSelected, not that of tell.
  EXPECT_EQ(shell.calls, (std::vector<std::string>{
                             R"(attributes C:\Users\me\.secret)", R"(showSelected C:\Users\me\.secret)",
                             R"(tell FolderBeacon showed a hidden item | "C:\Users\me\.secret" is hidden: )"
                             R"(Explorer selects it only while it shows hidden items ("Hidden items" in its )"
                             R"(View menu), and otherwise shows its folder with nothing selected)"}));
}

TEST(OpenTarget, ShowsTheDeepestFolderTheShellTakesAboveAnItemTooLongForIt) {
  // C:\Users\me\AAAA...\BBBB...\report.pdf, 283 characters; its folders
  // are 160 and 272.
  const std::string a = R"(C:\Users\me\)" + std::string(148, 'a');
  // The lengths add up as 12 + 148 = 160 for the first folder, 160 + 1 + 111 = 272 for the second
  // and 272 + 11 = 283 for the item. Just the first is within the 259 characters that MAX_PATH
  // leaves beside the terminating NUL.
  const std::string b = a + "\\" + std::string(111, 'b');
  const std::string item = b + "\\report.pdf";
  // An ASSERT, since the expected message below spells out 283; a changed name would otherwise
  // fail there with a less clear cause.
  ASSERT_EQ(item.size(), 283u);
  FakeShell shell;
  shell.existing[a] = kFolder;
  shell.existing[b] = kFolder;
  shell.existing[item] = kFile;
  // Both paths over the limit are refused, so the walk has to pass one folder before it finds one
  // that the shell takes.
  shell.refused = {item, b};
  EXPECT_EQ(shell.manager().OpenTarget(item).message(),
            "\"" + item +
                "\" is not selected: the shell takes no path of 283 characters (Windows' limit is 259), "
                "so Explorer shows \"" +
                a + "\", the deepest folder above it that the shell takes");
  // The parents are shown without an attribute query: the item exists, so the folders above it do
  // as well. The call still ends in an error although a folder is open, because the item itself
  // was not selected.
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"attributes " + item, "showSelected " + item,
                                                   "showSelected " + b, "showSelected " + a}));

  // Where the shell takes the long path, the item is selected; and a short
  // path that the shell refuses is refused as it is.
  FakeShell takesIt;
  // The folders need no entry here, as nothing above the item is asked about. Length alone is no
  // reason to refuse: the walk starts after the shell has failed.
  takesIt.existing[item] = kFile;
  EXPECT_TRUE(takesIt.manager().OpenTarget(item).ok());
  EXPECT_EQ(takesIt.calls, (std::vector<std::string>{"attributes " + item, "showSelected " + item}));
  FakeShell shortRefused;
  // At 22 characters the length cannot be the cause, so C:\Users\me must not be shown in its
  // place.
  shortRefused.refused = {R"(C:\Users\me\report.pdf)"};
  EXPECT_EQ(shortRefused.manager().OpenTarget(R"(C:\Users\me\report.pdf)").message(),
            R"(SHParseDisplayName C:\Users\me\report.pdf: refused)");
  EXPECT_EQ(shortRefused.calls, (std::vector<std::string>{R"(attributes C:\Users\me\report.pdf)",
                                                          R"(showSelected C:\Users\me\report.pdf)"}));
}

// The ways a server becomes known: the administrator's list (any letter
// case; one name a value, or several separated by ";"), a drive the network
// client reports, a mapping Windows remembers.
std::vector<FakeShell> shellsThatKnowFs() {
  std::vector<FakeShell> shells(4);
  // Needs both trimming and case folding to match "fs", and stands second, so reading just the
  // first entry would miss it.
  shells[0].registry.keys[{Hive::kLocalMachine, std::string(kServersKey)}] = {{"1", "nas"}, {"2", " FS "}};
  // One value with two servers: the text must be split at ";" and the blank before "fs" trimmed.
  shells[3].registry.keys[{Hive::kLocalMachine, std::string(kServersKey)}] = {
      {"FolderBeacon installer", "nas; fs"}};
  shells[1].registry.drives["P:"] = R"(\\fs\projects)";
  // The mapping is to another share than the one the tests open: a mapped drive makes its server
  // known, not just that share.
  shells[2].registry.keys[{Hive::kCurrentUser, "Network\\Q"}] = {{"RemotePath", R"(\\Fs\other)"}};
  return shells;
}

TEST(OpenShare, RefusesAServerThisComputerDoesNotUseAndTouchesNothing) {
  struct Case {
    std::string what;
    std::function<void(FakeShell&)> setUp;
    std::string note;
  };
  const std::vector<Case> cases = {
      {"nothing known", [](FakeShell&) {}, ""},
      {"another server mapped", [](FakeShell& s) { s.registry.drives["P:"] = R"(\\nas\projects)"; }, ""},
      {"an entry of another type",
       [](FakeShell& s) {
         // Here "fs" is the name of the value, not its text. Names are not read, so the server
         // stays unknown.
         s.registry.keys[{Hive::kLocalMachine, std::string(kServersKey)}] = {{"fs", ""}};
       },
       ""},
      // A full name is not taken for the short one, nor the other way round.
      {"the full name listed",
       [](FakeShell& s) {
         s.registry.keys[{Hive::kLocalMachine, std::string(kServersKey)}] = {{"1", "fs.corp.example"}};
       },
       R"(("fs.corp.example" is known, but a full and a short server name count as different servers))"},
  };
  for (const Case& c : cases) {
    FakeShell shell;
    c.setUp(shell);
    const Error err = shell.manager().OpenShare({"fs", "projects", "Q3/report.pdf"});
    EXPECT_THAT(err.message(), HasSubstr(R"(the share "projects" on the server "fs" is not opened)"))
        << c.what;
    EXPECT_THAT(err.message(), HasSubstr(R"(map a network drive to \\fs\projects in Explorer)")) << c.what;
    EXPECT_THAT(err.message(), HasSubstr(R"(ask your administrator to add "fs" to FolderBeacon's list of )"
                                         R"(servers (HKLM\SOFTWARE\Policies\FolderBeacon\Servers))"))
        << c.what;
    EXPECT_THAT(err.message(), HasSubstr(c.note)) << c.what;
    EXPECT_TRUE(shell.calls.empty()) << c.what;
    // The same server through OpenTarget gives the same advice under its own opening words. The
    // call list is not cleared in between, so it covers both refusals.
    const Error path = shell.manager().OpenTarget(R"(\\fs\projects\Q3\report.pdf)");
    EXPECT_THAT(path.message(), HasSubstr(R"(is on the server "fs". FolderBeacon opens shares only on)"))
        << c.what;
    EXPECT_TRUE(shell.calls.empty()) << c.what;
  }
  // The reverse of the last case: the short name is mapped and the full one asked for. The near
  // miss is mentioned in the error but opens nothing.
  FakeShell fqdn;
  fqdn.registry.drives["P:"] = R"(\\fs\projects)";
  EXPECT_THAT(fqdn.manager().OpenShare({"fs.corp.example", "projects", ""}).message(),
              HasSubstr(R"(("fs" is known, but a full and a short server name count as different servers))"));
  EXPECT_TRUE(fqdn.calls.empty());
}

TEST(OpenShare, ShowsTheItemOrTheNearestFolderUpToTheShareOfAKnownServer) {
  struct Case {
    url_parser::ShareLink link;
    std::vector<std::string> calls;
    std::string error;
  };
  // For \\fs\gone\a\b the walk cuts 13 characters to 11 and then to 9, the length of the share
  // root, where it stops. With nothing after the share, the path is the root itself and one query
  // settles it. The NUL and UTF-8 rows pass the server check and fail before the first query.
  const std::vector<Case> cases = {
      {{"fs", "projects", "Q3/report.pdf"},
       {R"(attributes \\fs\projects\Q3\report.pdf)", R"(showSelected \\fs\projects\Q3\report.pdf)"},
       ""},
      {{"fs", "projects", ""}, {R"(attributes \\fs\projects)", R"(showSelected \\fs\projects)"}, ""},
      {{"fs", "projects", "Q3/gone/away.pdf"},
       {R"(attributes \\fs\projects\Q3\gone\away.pdf)", R"(attributes \\fs\projects\Q3\gone)",
        R"(attributes \\fs\projects\Q3)", R"(showSelected \\fs\projects\Q3)"},
       ""},
      {{"fs", "projects", "Q3/report.pdf/page"},
       {R"(attributes \\fs\projects\Q3\report.pdf\page)", R"(attributes \\fs\projects\Q3\report.pdf)",
        R"(attributes \\fs\projects\Q3)", R"(showSelected \\fs\projects\Q3)"},
       ""},
      // Never above the share: \\fs alone is not looked at.
      {{"fs", "gone", "a/b"},
       {R"(attributes \\fs\gone\a\b)", R"(attributes \\fs\gone\a)", R"(attributes \\fs\gone)"},
       R"(does not exist, and neither does any folder above it on the share \\fs\gone)"},
      {{"fs", "projects", "a\0b"s}, {}, "holds a NUL byte"},
      {{"fs", "projects", "\xff"}, {}, "not UTF-8"},
  };
  // Taken by value, because the loop clears and refills the call list. Each way of knowing the
  // server has to give the same calls.
  for (FakeShell known : shellsThatKnowFs()) {
    for (const Case& c : cases) {
      known.calls.clear();
      const Error err = known.manager().OpenShare(c.link);
      const std::string name = c.link.server + "/" + c.link.share + "/" + c.link.rest;
      if (c.error.empty()) {
        EXPECT_TRUE(err.ok()) << name << ": " << err.message();
      } else {
        EXPECT_THAT(err.message(), HasSubstr(c.error)) << name;
      }
      EXPECT_EQ(known.calls, c.calls) << name;
    }
  }
}

// A share that a link may name reaches OpenShare: a network path that
// reaches OpenTarget is one that the share rules refused, and it is refused
// there too, even on a known server.
TEST(OpenTarget, RefusesANetworkPathOfAKnownServerTouchingNothing) {
  for (FakeShell known : shellsThatKnowFs()) {
    // The server is read from the text before the path is made full, so "x/.." is not resolved,
    // and neither a missing share nor ".." in its place changes the answer.
    for (const std::string path :
         {R"(\\fs\projects\Q3\report.pdf)", "//fs/projects/Q3/x/../report.pdf", R"(\\fs)", R"(\\fs\..\x)"}) {
      known.calls.clear();
      EXPECT_THAT(known.manager().OpenTarget(path).message(),
                  HasSubstr(R"(is on the server "fs" but names no share that a link may name)"))
          << path;
      EXPECT_TRUE(known.calls.empty()) << path;
    }
  }
}

// Summary and body reach tell unchanged, and its result is what Notify returns.
TEST(Notify, TellsThroughTheShell) {
  FakeShell shell;
  EXPECT_TRUE(shell.manager().Notify("Summary", "Body").ok());
  EXPECT_EQ(shell.calls, std::vector<std::string>{"tell Summary | Body"});
}

TEST(NetworkServerOf, NamesTheFirstElementAfterTwoSeparators) {
  EXPECT_EQ(NetworkServerOf(R"(\\fs\share)"), "fs");
  EXPECT_EQ(NetworkServerOf("//fs"), "fs");
  // An empty name differs from nothing: two separators already mark a network path, which
  // OpenTarget refuses, while the single separator below is completed like a local path.
  EXPECT_EQ(NetworkServerOf(R"(\\)"), "");
  EXPECT_EQ(NetworkServerOf(R"(\\?\C:\x)"), "?");
  EXPECT_EQ(NetworkServerOf(R"(C:\x)"), std::nullopt);
  EXPECT_EQ(NetworkServerOf(R"(\x)"), std::nullopt);
}

}  // namespace
}  // namespace folderbeacon::platform::windows_manager
