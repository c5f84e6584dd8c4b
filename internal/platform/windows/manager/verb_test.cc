// Explorer's "Copy FolderBeacon link" as Install, Uninstall and Status treat
// it, over a registry in memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/platform/windows/manager/manager.h"
#include "internal/platform/windows/manager/test_support.h"

namespace folderbeacon::platform::windows_manager {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

const std::string kExe = R"(C:\Users\me\FolderBeacon\folderbeacon.exe)";
const std::string kLinkw = R"(C:\Users\me\FolderBeacon\folderbeacon-linkw.exe)";
const std::string kFiles = R"(Software\Classes\*\shell\FolderBeacon.CopyLink)";
const std::string kDrives = R"(Software\Classes\Drive\shell\FolderBeacon.CopyLink)";
const std::string kOther = R"("C:\Apps\other.exe" "%1")";

// Uninstall removes nothing above the class keys, while the fake's write creates every missing
// parent. With these two present from the start, the registry after Uninstall can be compared with
// the one before Install.
Keys software() {
  return {{{Hive::kCurrentUser, "Software"}, {}}, {{Hive::kCurrentUser, "Software\\Classes"}, {}}};
}

// What Install writes into `software()`, the scheme's keys left out.
Keys withoutScheme(Keys keys) {
  // Matching by prefix drops the scheme's key together with everything below it.
  std::erase_if(keys, [](const auto& key) { return key.first.second.starts_with(std::string(kClassKey)); });
  return keys;
}

TEST(VerbCommand, RunsTheProgramOnTheItem) {
  EXPECT_EQ(VerbCommand(kLinkw, R"(Software\Classes\*)"), "\"" + kLinkw + R"(" --copy "%1")");
  EXPECT_EQ(VerbCommand(kLinkw, R"(Software\Classes\Directory)"), "\"" + kLinkw + R"(" --copy "%1")");
  // A folder background has no selected item to pass as %1, so its command takes %V.
  EXPECT_EQ(VerbCommand(kLinkw, R"(Software\Classes\Directory\Background)"),
            "\"" + kLinkw + R"(" --copy "%V")");
  EXPECT_EQ(VerbCommand(kLinkw, R"(Software\Classes\Drive)"), "\"" + kLinkw + R"(" --copy "%1")");
  EXPECT_EQ(VerbProgramBeside(kExe), kLinkw);
  EXPECT_EQ(VerbProgramBeside("folderbeacon.exe"), "folderbeacon-linkw.exe");
  // The comparison ignores case but needs the whole file name, so the main program in the same
  // folder does not pass.
  EXPECT_TRUE(IsVerbProgram(R"(D:\x\FolderBeacon-LinkW.EXE)"));
  EXPECT_FALSE(IsVerbProgram(R"(D:\x\folderbeacon.exe)"));
}

TEST(Verb, InstallWritesItForEveryKindAndUninstallTakesOnlyItBack) {
  FakeRegistry registry;
  registry.keys = software();
  ASSERT_TRUE(registry.manager().Install(kExe).ok());
  Keys expected = software();
  expected.merge(VerbKeys(kLinkw));
  EXPECT_EQ(withoutScheme(registry.keys), expected);
  // Each manager() call builds a new Manager, but its functions all point at this one
  // FakeRegistry, so Uninstall sees what Install wrote.
  ASSERT_TRUE(registry.manager().Uninstall().ok());
  EXPECT_EQ(registry.keys, software());
}

TEST(Verb, WithoutItsProgramNothingIsWritten) {
  FakeRegistry registry;
  registry.keys = software();
  // Only the verb's program is missing and kExe still counts as a file, so the refusal comes from
  // the check on the verb. The unchanged keys at the end show that it runs before the first write.
  registry.missing.insert(kLinkw);
  const base::Error err = registry.manager().Install(kExe);
  EXPECT_EQ(err.message(), "cannot install: " + kLinkw +
                               " is missing (the program of Explorer's \"Copy FolderBeacon link\", which "
                               "belongs beside folderbeacon.exe); nothing was installed");
  EXPECT_EQ(registry.keys, software());
}

TEST(Verb, KeepsWhatOthersWroteBesideIt) {
  FakeRegistry registry;
  registry.keys = software();
  const std::string otherVerb = R"(Software\Classes\Directory\shell\git_shell)";
  // The write also creates Directory and Directory\shell. Uninstall has to leave both, since
  // git_shell lies below them.
  ASSERT_TRUE(registry.manager().registry.write(Hive::kCurrentUser, otherVerb, "", "Git Bash Here").ok());
  const Keys before = registry.keys;
  ASSERT_TRUE(registry.manager().Install(kExe).ok());
  // A user's own icon on our verb, and a title of their own on another.
  registry.keys[{Hive::kCurrentUser, kFiles}]["Icon"] = "shell32.dll,1";
  // Uninstall removes the title only while it equals kVerbTitle. This one differs, so the verb key
  // keeps a value and stays, though its command key goes.
  registry.keys[{Hive::kCurrentUser, kDrives}][""] = "My own title";
  ASSERT_TRUE(registry.manager().Uninstall().ok());
  Keys left = before;
  // Indexing alone adds the key with no values. Such keys remain because a key below them does.
  left[{Hive::kCurrentUser, R"(Software\Classes\*)"}];
  left[{Hive::kCurrentUser, R"(Software\Classes\*\shell)"}];
  left[{Hive::kCurrentUser, kFiles}] = {{"Icon", "shell32.dll,1"}};
  left[{Hive::kCurrentUser, R"(Software\Classes\Drive)"}];
  left[{Hive::kCurrentUser, R"(Software\Classes\Drive\shell)"}];
  left[{Hive::kCurrentUser, kDrives}] = {{"", "My own title"}};
  EXPECT_EQ(registry.keys, left);
}

TEST(Verb, LeavesAVerbOfAnotherProgramAsItIs) {
  FakeRegistry registry;
  registry.keys = software();
  // Only the command decides whose verb it is; the verb key above it is created without a title.
  ASSERT_TRUE(registry.manager().registry.write(Hive::kCurrentUser, kDrives + "\\command", "", kOther).ok());
  const Keys theirs = registry.keys;
  const base::Error install = registry.manager().Install(kExe);
  // The backslashes are doubled because the error quotes the program's path, unlike the note in
  // Status, which shows it plain.
  EXPECT_THAT(install.message(),
              HasSubstr("HKCU\\" + kDrives + R"( runs "C:\\Apps\\other.exe", not FolderBeacon)"));
  EXPECT_THAT(install.message(), HasSubstr("nothing was installed"));
  EXPECT_EQ(registry.keys, theirs);

  // Written for the other kinds, then taken back from them alone.
  Keys ours = VerbKeys(kLinkw);
  ours.erase({Hive::kCurrentUser, kDrives});
  ours.erase({Hive::kCurrentUser, kDrives + "\\command"});
  registry.keys.merge(ours);
  // One foreign verb makes Uninstall return an error, yet it does not stop the loop: the other
  // classes are cleaned first and the error is reported at the end.
  const base::Error uninstall = registry.manager().Uninstall();
  EXPECT_THAT(uninstall.message(),
              HasSubstr("not FolderBeacon: it is left as it is, so Explorer still shows it"));
  EXPECT_EQ(registry.keys, theirs);
}

TEST(Verb, StatusSaysWhetherExplorerHasIt) {
  struct Case {
    std::string what;
    Keys user, machine;
    std::string verb;
  };
  Keys partial = VerbKeys(kLinkw);
  // The verb key and its title stay, but without a command nothing runs, so drives count as
  // missing.
  partial.erase({Hive::kCurrentUser, kDrives + "\\command"});
  Keys machine;
  for (const auto& [key, values] : VerbKeys(R"(C:\Program Files\FolderBeacon\folderbeacon-linkw.exe)")) {
    // The same keys and values, moved to the other hive.
    machine[{Hive::kLocalMachine, key.second}] = values;
  }
  Keys other = VerbKeys(kLinkw);
  other[{Hive::kCurrentUser, kFiles + "\\command"}] = {{"", kOther}};
  // In the last case the machine-wide verb for files is the right one, but the per-user command is
  // read first and hides it, so the answer is "not for files". With the per-user command absent,
  // as in the machine-wide case, the lookup falls through to HKLM.
  const std::vector<Case> cases = {
      {"none", {}, {}, "no"},
      {"per-user", VerbKeys(kLinkw), {}, "yes"},
      {"machine-wide", {}, machine, "yes"},
      {"without drives", partial, {}, "not for drives"},
      {"files run another program", other, machine, "not for files"},
  };
  for (const Case& c : cases) {
    FakeRegistry registry;
    registry.keys = c.user;
    // merge moves entries out of its source, and c is const, so it works on a copy. The hive is
    // part of each key, so the two sets cannot collide.
    registry.keys.merge(Keys(c.machine));
    const base::Result<status::Status> st = registry.manager().Status(kExe);
    ASSERT_TRUE(st.ok()) << c.what;
    EXPECT_EQ(st.value.CopyLinkVerb, c.verb) << c.what;
  }
  FakeRegistry registry;
  registry.keys = other;
  EXPECT_THAT(
      registry.manager().Status(kExe).value.Notes,
      Contains(R"(Explorer's "Copy FolderBeacon link" for files runs C:\Apps\other.exe, not FolderBeacon)"));
}

}  // namespace
}  // namespace folderbeacon::platform::windows_manager
