/*
 * Runs a real Manager against a fake registry held in memory and compares what is left there. The
 * install tests set the starting keys, call Install and Uninstall, and check the whole set of
 * keys, so a stray key or a lost one fails them as much as a wrong value does. The status tests
 * write commands into the per-user and machine-wide hives and check the fields and single notes of
 * the result. The last test feeds command lines straight to the parsing helpers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "internal/platform/windows/manager/manager.h"
#include "internal/platform/windows/manager/test_support.h"

namespace folderbeacon::platform::windows_manager {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Built from the manager's own constants, while the messages expected below spell the path out: a
// changed key shows up there.
const std::string kClass(kClassKey);
const std::string kCommand(kCommandKey);
const std::string kShell = kClass + "\\shell";
const std::string kOpen = kShell + "\\open";
// The program that Install is called with. kHandler is the one it must find beside it, and kOurs
// the command it must write for that.
const std::string kExe = R"(C:\Users\me\FolderBeacon\folderbeacon.exe)";
const std::string kHandler = R"(C:\Users\me\FolderBeacon\folderbeaconw.exe)";
const std::string kOurs = R"("C:\Users\me\FolderBeacon\folderbeaconw.exe" "%1")";
// The key as an install wrote it that ran the console program: FolderBeacon's
// too.
const std::string kConsole = R"("C:\Users\me\FolderBeacon\folderbeacon.exe" "%1")";

// The keys above the class key, which are not FolderBeacon's.
Keys software(Hive hive) { return {{{hive, "Software"}, {}}, {{hive, "Software\\Classes"}, {}}}; }

// The per-user scheme keys as they stand after an install with `command`. The shell and open keys
// hold no values: they are there only because the command key lies below them. The keys of the
// verb are not included.
Keys ourKeys(const std::string& command) {
  Keys keys = software(Hive::kCurrentUser);
  keys[{Hive::kCurrentUser, kClass}] = {{"", "URL:FolderBeacon"}, {"URL Protocol", ""}};
  keys[{Hive::kCurrentUser, kShell}] = {};
  keys[{Hive::kCurrentUser, kOpen}] = {};
  keys[{Hive::kCurrentUser, kCommand}] = {{"", command}};
  return keys;
}

TEST(Install, WritesThePerUserKeyAndUninstallTakesOnlyItBack) {
  FakeRegistry registry;
  registry.keys = software(Hive::kCurrentUser);
  ASSERT_TRUE(registry.manager().Install(kExe).ok());
  Keys written = ourKeys(kOurs);
  // merge adds only keys that `written` lacks, so parents that both sets hold keep the entry they
  // have.
  written.merge(VerbKeys(R"(C:\Users\me\FolderBeacon\folderbeacon-linkw.exe)"));
  EXPECT_EQ(registry.keys, written);
  ASSERT_TRUE(registry.manager().Uninstall().ok());
  // Back to exactly the keys from before the install: the parents were not FolderBeacon's and must
  // stay, even though they are empty.
  EXPECT_EQ(registry.keys, software(Hive::kCurrentUser));
  // Nothing to take back is no failure.
  EXPECT_TRUE(registry.manager().Uninstall().ok());
  EXPECT_EQ(registry.keys, software(Hive::kCurrentUser));
}

// The whole message is compared, because it tells the user which file to put where. The keys must
// be untouched, as its last words promise.
TEST(Install, NeedsTheLinkHandlerBesideItAndWritesNothingWithout) {
  FakeRegistry registry;
  registry.keys = software(Hive::kCurrentUser);
  registry.missing = {kHandler};
  EXPECT_EQ(
      registry.manager().Install(kExe).message(),
      "cannot install: " + kHandler +
          " is missing (the program that follows links, which belongs beside folderbeacon.exe); nothing "
          "was installed");
  EXPECT_EQ(registry.keys, software(Hive::kCurrentUser));
}

// The earlier commands differ in folder, in letter case and in which of the two programs they run.
// Each must be taken for FolderBeacon's and replaced.
TEST(Install, ReplacesAnEarlierFolderBeaconAndKeepsWhatOthersAdded) {
  // An earlier one elsewhere, and the console program beside the link
  // handler, as an earlier install wrote it.
  for (const std::string& earlier : {std::string(R"("D:\old\FolderBeacon.EXE" "%1")"),
                                     std::string(R"("D:\old\FolderBeaconW.exe" "%1")"), kConsole}) {
    SCOPED_TRACE(earlier);
    FakeRegistry registry;
    registry.keys = ourKeys(earlier);
    // Something that Install does not write. It must outlive the uninstall, and it keeps the class
    // key above it from being empty.
    registry.keys[{Hive::kCurrentUser, kClass + "\\DefaultIcon"}] = {{"", "icon.ico"}};
    ASSERT_TRUE(registry.manager().Install(kExe).ok());
    EXPECT_EQ((registry.keys[{Hive::kCurrentUser, kCommand}]), (Values{{"", kOurs}}));
    ASSERT_TRUE(registry.manager().Uninstall().ok());
    Keys left = software(Hive::kCurrentUser);
    // The class key stays, but without its description and "URL Protocol"; the emptied shell, open
    // and command keys are gone.
    left[{Hive::kCurrentUser, kClass}] = {};
    left[{Hive::kCurrentUser, kClass + "\\DefaultIcon"}] = {{"", "icon.ico"}};
    EXPECT_EQ(registry.keys, left);
  }
}

// No install comes first: the key must be recognised by the console program's name, though Install
// would now write another command.
TEST(Uninstall, TakesBackAKeyThatRunsTheConsoleProgram) {
  FakeRegistry registry;
  registry.keys = ourKeys(kConsole);
  ASSERT_TRUE(registry.manager().Uninstall().ok());
  EXPECT_EQ(registry.keys, software(Hive::kCurrentUser));
}

// Two ways for a key to be another's: `other` runs a different program, `described` has no command
// and only a different description. They take the two branches of foreign().
TEST(Install, LeavesAnotherHandlerAsItIsAndSaysWhoseItIs) {
  Keys other = software(Hive::kCurrentUser);
  other[{Hive::kCurrentUser, kClass}] = {{"", "URL:Other"}, {"URL Protocol", ""}};
  other[{Hive::kCurrentUser, kCommand}] = {{"", R"("C:\Apps\other.exe" "%1")"}};
  Keys described = software(Hive::kCurrentUser);
  described[{Hive::kCurrentUser, kClass}] = {{"", "URL:Other"}};
  for (const Keys& keys : {other, described}) {
    FakeRegistry registry;
    registry.keys = keys;
    const base::Error install = registry.manager().Install(kExe);
    EXPECT_THAT(install.message(), HasSubstr(R"(HKCU\Software\Classes\folderbeacon )"));
    EXPECT_THAT(install.message(), HasSubstr("not FolderBeacon: it is left as it is"));
    EXPECT_THAT(registry.manager().Uninstall().message(), HasSubstr("nothing was removed"));
    // Neither the refused install nor the refused uninstall may have changed anything.
    EXPECT_EQ(registry.keys, keys);
  }
  FakeRegistry registry;
  registry.keys = other;
  // With a command in the key, the message names the program it runs, not the description.
  EXPECT_THAT(registry.manager().Install(kExe).message(), HasSubstr(R"(runs "C:\Apps\other.exe")"));
}

// Each case gives the command of either hive, or none, and what Status must make of the pair.
// `note` is one note that must be among the others.
TEST(Status, TellsBothKeysAndWhichOneWindowsUses) {
  struct Case {
    std::optional<std::string> user, machine;
    bool installed, systemWide, matches;
    std::string target, note;
  };
  // A machine-wide handler lies in another folder than kExe, so it never matches the current
  // executable, even when it is FolderBeacon's.
  const std::string machineOurs = R"("C:\Program Files\FolderBeacon\folderbeaconw.exe" "%1")";
  const std::string machineConsole = R"("C:\Program Files\FolderBeacon\folderbeacon.exe" "%1")";
  const std::string other = R"("C:\Apps\other.exe" "%1")";
  const std::string console =
      "links reach a FolderBeacon but show a console window: the key runs the console program, not "
      "folderbeaconw.exe; folderbeacon --install mends it";
  // With `other` per user and machineOurs machine-wide, both flags are false: the foreign key
  // takes precedence and hides the good one. The last case has no quotes at all; it still counts
  // as installed and matching, and only the note tells of the bare %1.
  const std::vector<Case> cases = {
      {kOurs, std::nullopt, true, false, true, kHandler,
       "Windows uses the per-user key, which takes precedence"},
      {kOurs, other, true, false, true, kHandler, "Windows uses the per-user key, which takes precedence"},
      {other, machineOurs, false, false, false, R"(C:\Apps\other.exe)",
       R"(links go to C:\Apps\other.exe, not to FolderBeacon)"},
      {std::nullopt, machineOurs, false, true, false, R"(C:\Program Files\FolderBeacon\folderbeaconw.exe)",
       "Windows uses the machine-wide key"},
      // A key that runs the console program: links reach it, with a console
      // window, and it is not the program this one installs.
      {kConsole, std::nullopt, true, false, false, kExe, console},
      {kConsole, machineOurs, true, false, false, kExe, console},
      {std::nullopt, machineConsole, false, true, false, R"(C:\Program Files\FolderBeacon\folderbeacon.exe)",
       console},
      {std::nullopt, other, false, false, false, R"(C:\Apps\other.exe)", "Windows uses the machine-wide key"},
      {std::nullopt, std::nullopt, false, false, false, "",
       "no key: links reach no program; folderbeacon --install makes the per-user key"},
      {R"(C:\Users\me\FolderBeacon\folderbeaconw.exe %1)", std::nullopt, true, false, true, kHandler,
       "the command does not pass the link as \"%1\": links may not arrive whole"},
  };
  for (const Case& c : cases) {
    FakeRegistry registry;
    Manager m = registry.manager();
    if (c.user) {
      // Only the command is written, no description or "URL Protocol": Status judges a key by its
      // command.
      ASSERT_TRUE(m.registry.write(Hive::kCurrentUser, kCommand, "", *c.user).ok());
    }
    if (c.machine) {
      ASSERT_TRUE(m.registry.write(Hive::kLocalMachine, kCommand, "", *c.machine).ok());
    }
    const base::Result<status::Status> st = m.Status(kExe);
    ASSERT_TRUE(st.ok());
    const std::string name = c.user.value_or("-") + " / " + c.machine.value_or("-");
    EXPECT_EQ(st.value.Installed, c.installed) << name;
    EXPECT_EQ(st.value.SystemWide, c.systemWide) << name;
    EXPECT_EQ(st.value.MatchesCurrentExecutable, c.matches) << name;
    EXPECT_EQ(st.value.HandlerTarget, c.target) << name;
    // Links are handled when FolderBeacon's key is the one in use, whichever hive it is in.
    EXPECT_EQ(status::LinksHandled(st.value), c.installed || c.systemWide) << name;
    // Tells that a machine-wide key exists, whoever's it is, so a foreign one is named as well.
    EXPECT_EQ(st.value.SystemHandler, c.machine ? R"(HKLM\Software\Classes\folderbeacon)" : "") << name;
    EXPECT_EQ(m.HasSystemHandler(), c.machine.has_value()) << name;
    EXPECT_THAT(st.value.Notes, Contains(c.note)) << name;
    EXPECT_THAT(st.value.Notes, Contains("per-user key HKCU\\Software\\Classes\\folderbeacon: " +
                                         (c.user ? "runs " + *c.user : std::string("not present"))))
        << name;
  }
}

TEST(Status, SupportsSharesAndTellsTheKnownServers) {
  const std::string list =
      R"(the administrator's list of servers HKLM\SOFTWARE\Policies\FolderBeacon\Servers: )";
  const std::string other = "; files on shares of other servers are not shown";
  // No list and no drives: both notes must still be there, with a bare 0 and no parentheses.
  FakeRegistry none;
  const base::Result<status::Status> nothing = none.manager().Status(kExe);
  EXPECT_EQ(nothing.value.SupportLevel, status::SupportLevel::Supported);
  EXPECT_THAT(nothing.value.Notes, Contains(list + "0"));
  EXPECT_THAT(nothing.value.Notes, Contains("drives mapped to shares: 0" + other));

  FakeRegistry some;
  some.keys[{Hive::kLocalMachine, std::string(kServersKey)}] = {
      {"1", "fs"}, {"2", " nas.corp.example "}, {"3", ""}, {"FolderBeacon installer", " files; ;10.0.0.7;"}};
  // P: is a live connection. Q: is found only under the user's Network key, which is read when a
  // drive has no connection. Both count, in the order of their letters.
  some.drives["P:"] = R"(\\fs\projects)";
  some.keys[{Hive::kCurrentUser, "Network\\Q"}] = {{"RemotePath", R"(\\old\docs)"}};
  const base::Result<status::Status> st = some.manager().Status(kExe);
  EXPECT_THAT(st.value.Notes, Contains(list + "4 (fs, nas.corp.example, files, 10.0.0.7)"));
  EXPECT_THAT(st.value.Notes,
              Contains(R"(drives mapped to shares: 2 (P: \\fs\projects, Q: \\old\docs))" + other));
}

// Covers a quoted path with a blank in it, blanks before an unquoted one, and a quote that is
// never closed.
TEST(ProgramOfCommand, ReadsTheProgramAsTheShellDoes) {
  EXPECT_EQ(ProgramOfCommand(R"("C:\Program Files\x.exe" "%1")"), R"(C:\Program Files\x.exe)");
  EXPECT_EQ(ProgramOfCommand(R"(  C:\x.exe %1)"), R"(C:\x.exe)");
  EXPECT_EQ(ProgramOfCommand(R"("C:\x.exe)"), R"(C:\x.exe)");
  EXPECT_TRUE(IsFolderBeacon(R"(D:\FolderBeacon.EXE)"));
  EXPECT_TRUE(IsFolderBeacon("folderbeacon.exe"));
  EXPECT_TRUE(IsFolderBeacon(R"(C:\x\FOLDERBEACONW.exe)"));
  // The program of the verb has a similar name but does not follow links of the scheme, so a class
  // key that runs it is not taken for FolderBeacon's.
  EXPECT_FALSE(IsFolderBeacon(R"(C:\x\folderbeacon-linkw.exe)"));
  EXPECT_EQ(LinkHandlerBeside(kExe), kHandler);
  // Without a folder the result has none either.
  EXPECT_EQ(LinkHandlerBeside("folderbeacon.exe"), "folderbeaconw.exe");
  // The whole file name must match, not just its beginning.
  EXPECT_FALSE(IsFolderBeacon(R"(C:\folderbeacon.exe.bat)"));
  EXPECT_EQ(HandlerCommand(kHandler), kOurs);
}

}  // namespace
}  // namespace folderbeacon::platform::windows_manager
