/*
 * Runs install, list and uninstall against a temporary folder tree and compares the files, their
 * modes and the reported lines with exact expected text. The fixture points the data, config and
 * system config places into that tree and replaces the program search with a fixed set of names,
 * so the results do not depend on which file managers the machine has. Within each test, later
 * steps build on files that earlier steps left, so the order of the calls matters. The recurring
 * rule is that a user's own content comes through byte for byte.
 */
#include "link/actions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "internal/system/test_support.h"

namespace folderbeacon::link {
namespace {

namespace fs = std::filesystem;
using system::modeOf;
using system::slurp;

class ActionsTest : public testing::Test {
 protected:
  // The brace list fills ActionPlaces in member order: dataHome, configHome, then configDirs with
  // "etc" as its one entry.
  void SetUp() override { places_ = {root_ + "/data", root_ + "/config", {root_ + "/etc"}}; }

  // The parent folders are made first, because a test may write into a manager's folder before any
  // install has created it.
  static void write(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    system::spit(path, content);
  }
  static lookPathFunc having(std::set<std::string> programs) {
    return [programs](const std::string& name) -> base::Result<std::string> {
      if (programs.count(name) != 0) return {"/usr/bin/" + name, base::Error()};
      return {"", base::Error::New("not found")};
    };
  }

  // Must stay declared before root_, whose initializer calls tmp_.path(): members are initialized
  // in declaration order.
  system::TempDir tmp_;
  const std::string root_ = tmp_.path();
  ActionPlaces places_;
  const std::string exe_ = "/opt/fb/bin/folderbeacon-link";
};

// Follows one full round: install for five managers, list, install again, uninstall, uninstall
// again. The user's uca.xml exists beforehand, so Thunar's part has to merge and later unmerge,
// while the other four each get a file of their own.
TEST_F(ActionsTest, InstallListUninstallForEveryManager) {
  const std::string uca = places_.configHome + "/Thunar/uca.xml";
  const std::string user =
      "<?xml version=\"1.0\"?>\n<actions>\n<action><unique-id>mine</unique-id></action>\n</actions>\n";
  write(uca, user);

  ActionReport installed =
      InstallActions(places_, exe_, having({"nautilus", "caja", "nemo", "dolphin", "thunar"}));
  ASSERT_TRUE(installed.err.ok()) << installed.err.message();
  const std::string nautilus = places_.dataHome + "/nautilus/scripts/Copy FolderBeacon link";
  const std::string caja = places_.configHome + "/caja/scripts/Copy FolderBeacon link";
  const std::string nemo = places_.dataHome + "/nemo/actions/folderbeacon-copy-link.nemo_action";
  const std::string dolphin = places_.dataHome + "/kio/servicemenus/folderbeacon-copy-link.desktop";
  EXPECT_EQ(installed.lines,
            (std::vector<std::string>{"added to Nautilus: " + nautilus, "added to Caja: " + caja,
                                      "added to Nemo: " + nemo, "added to Dolphin: " + dolphin,
                                      "added to Thunar: " + uca}));
  // Both garble "%" in the names they pass, so the scripts read the URIs.
  EXPECT_NE(slurp(nautilus).find("  set -- $NAUTILUS_SCRIPT_SELECTED_URIS\n"
                                 "  exec /opt/fb/bin/folderbeacon-link --copy --uris -- \"$@\"\n"),
            std::string::npos);
  // The variable stands unquoted so that the shell splits the list into separate arguments, which
  // "$@" then hands on one by one.
  EXPECT_NE(slurp(caja).find("  set -- $CAJA_SCRIPT_SELECTED_URIS\n"
                             "  exec /opt/fb/bin/folderbeacon-link --copy --uris -- \"$@\"\n"),
            std::string::npos);
  // The file manager starts the script file itself, so it needs the execute bits.
  EXPECT_EQ(modeOf(nautilus), 0755);
  EXPECT_EQ(modeOf(caja), 0755);
  EXPECT_NE(slurp(nemo).find("Exec=/opt/fb/bin/folderbeacon-link --copy --uris -- %U\n"), std::string::npos);
  EXPECT_EQ(modeOf(dolphin), 0755);
  EXPECT_NE(slurp(dolphin).find("Exec=/opt/fb/bin/folderbeacon-link --copy --uris -- %U\n"),
            std::string::npos);
  const std::string withOurs = slurp(uca);
  // The last 11 characters are "</actions>" (10) and the newline. Everything before them must be
  // unchanged, which leaves the place before the closing tag for the new action.
  EXPECT_EQ(withOurs.substr(0, user.size() - 11), user.substr(0, user.size() - 11));
  // Thunar replaces %F with plain paths, so this command has no --uris, unlike the four above.
  EXPECT_NE(withOurs.find("<command>/opt/fb/bin/folderbeacon-link --copy -- %F</command>"),
            std::string::npos);
  // Files are written under a temporary name beside the target and then renamed, so after a good
  // install the script must be the folder's only entry.
  for (const auto& entry : fs::directory_iterator(fs::path(nautilus).parent_path())) {
    EXPECT_EQ(entry.path().string(), nautilus) << "a temporary file was left";
  }

  EXPECT_EQ(
      ListActions(places_).lines,
      (std::vector<std::string>{"Nautilus: installed (" + nautilus + ")", "Caja: installed (" + caja + ")",
                                "Nemo: installed (" + nemo + ")", "Dolphin: installed (" + dolphin + ")",
                                "Thunar: installed (" + uca + ")"}));

  // Installing again changes nothing.
  EXPECT_TRUE(InstallActions(places_, exe_, having({"thunar"})).err.ok());
  // A second install must end in the same bytes; a second copy of the action in uca.xml would show
  // here.
  EXPECT_EQ(slurp(uca), withOurs);

  ActionReport removed = UninstallActions(places_);
  ASSERT_TRUE(removed.err.ok()) << removed.err.message();
  EXPECT_EQ(removed.lines.size(), 5u);
  // Compared with the text from before the install, so white space left behind around the removed
  // action would fail too.
  EXPECT_EQ(slurp(uca), user);
  for (const std::string& path : {nautilus, caja, nemo, dolphin}) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_EQ(UninstallActions(places_).lines, std::vector<std::string>{"no actions were installed"});
  // Index 4 is Thunar, the last in the fixed order of managers. Its uca.xml still exists here with
  // the user's action, so "installed" has to depend on our action and not on the file.
  EXPECT_EQ(ListActions(places_).lines[4], "Thunar: not installed");
}

TEST_F(ActionsTest, OnlyTheManagersPresentAndOnlyOurFiles) {
  ActionReport none = InstallActions(places_, exe_, having({}));
  EXPECT_EQ(none.err.message(), "no file manager found (looked for nautilus, caja, nemo, dolphin, thunar)");

  // Nemo is found here, so the refusal comes from the path alone, which holds a space.
  EXPECT_EQ(InstallActions(places_, "/opt/my apps/folderbeacon-link", having({"nemo"})).err.message(),
            "the path /opt/my apps/folderbeacon-link cannot be written in the managers' command lines");

  ActionReport some = InstallActions(places_, exe_, having({"nemo"}));
  EXPECT_EQ(some.lines.size(), 1u);
  // A manager that was not found does not even get its folder created.
  EXPECT_FALSE(fs::exists(places_.dataHome + "/nautilus"));

  // A script of the user's under our name is not ours to remove.
  const std::string theirs = places_.dataHome + "/nautilus/scripts/Copy FolderBeacon link";
  // The text has no marker line of ours, so the name alone must not be enough for removal.
  write(theirs, "#!/bin/sh\necho mine\n");
  EXPECT_EQ(UninstallActions(places_).lines,
            std::vector<std::string>{"removed from Nemo: " + places_.dataHome +
                                     "/nemo/actions/folderbeacon-copy-link.nemo_action"});
  EXPECT_EQ(slurp(theirs), "#!/bin/sh\necho mine\n");
}

// Covers a user without a uca.xml: install must begin with the system's actions, since Thunar
// stops reading the system file once the user has one.
TEST_F(ActionsTest, ThunarStartsFromTheSystemFileAndReturnsToIt) {
  const std::string system =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n"
      "\t<unique-id>1-1</unique-id>\n</action>\n</actions>\n";
  write(root_ + "/etc/Thunar/uca.xml", system);
  const std::string uca = places_.configHome + "/Thunar/uca.xml";
  ASSERT_TRUE(InstallActions(places_, exe_, having({"thunar"})).err.ok());
  // As the system text also ends in the 11 characters "</actions>\n", this compares all that
  // precedes the closing tag.
  EXPECT_EQ(slurp(uca).substr(0, system.size() - 11), system.substr(0, system.size() - 11));
  ASSERT_TRUE(UninstallActions(places_).err.ok());
  // With our action gone the file would only repeat the system's, so it is deleted and Thunar
  // reads the system file again.
  EXPECT_FALSE(fs::exists(uca));

  // A broken file of the user's is reported and left as it is.
  write(uca, "<actions><action>");
  // Neither element is closed, so there is no sound place to insert an action; the error names the
  // manager, the file and the parser's reason.
  ActionReport broken = InstallActions(places_, exe_, having({"thunar"}));
  EXPECT_EQ(broken.err.message(), "Thunar: " + uca + ": not well-formed XML: no element found at line 1");
  EXPECT_EQ(slurp(uca), "<actions><action>");
}

TEST_F(ActionsTest, SystemActionsRunTheUsersCommandsForEveryUser) {
  const std::string exe = "/usr/bin/folderbeacon-link";
  base::Result<std::vector<SystemAction>> got = SystemActions(exe);
  ASSERT_TRUE(got.ok()) << got.err.message();
  ASSERT_EQ(got.value.size(), 3u);
  EXPECT_EQ(got.value[0].path, "nemo/actions/folderbeacon-copy-link.nemo_action");
  EXPECT_EQ(got.value[1].path, "kio/servicemenus/folderbeacon-copy-link.desktop");
  EXPECT_EQ(got.value[2].path, "file-manager/actions/folderbeacon-copy-link.desktop");

  // Nemo's and Dolphin's are the user's own files but for the first line.
  ASSERT_TRUE(InstallActions(places_, exe, having({"nemo", "dolphin"})).err.ok());
  // Drops the text up to and including the first newline. Without a newline, find gives npos, npos
  // + 1 wraps to 0, and the whole text is compared.
  auto afterFirstLine = [](const std::string& text) { return text.substr(text.find('\n') + 1); };
  for (const SystemAction& action : {got.value[0], got.value[1]}) {
    SCOPED_TRACE(action.path);
    EXPECT_EQ(afterFirstLine(action.content), afterFirstLine(slurp(places_.dataHome + "/" + action.path)));
  }
  const std::string& caja = got.value[2].content;
  // Each string ends in a newline, so a line with extra text at its end does not match. The order
  // of the lines is not checked.
  for (const char* line : {"[Desktop Entry]\n", "Type=Action\n", "Name=Copy FolderBeacon link\n",
                           "Profiles=folderbeaconCopyLink;\n", "[X-Action-Profile folderbeaconCopyLink]\n",
                           "Exec=/usr/bin/folderbeacon-link --copy --uris -- %U\n", "ExecutionMode=Normal\n",
                           "MimeTypes=all/all;\n"}) {
    EXPECT_NE(caja.find(line), std::string::npos) << line;
  }

  // Copied into a user's folder, a system-wide file is not the user's to remove.
  ASSERT_TRUE(UninstallActions(places_).err.ok());
  // The system-wide content differs from the user's in its first line, and that difference must
  // keep UninstallActions from taking the copy for its own.
  const std::string nemo = places_.dataHome + "/" + got.value[0].path;
  write(nemo, got.value[0].content);
  EXPECT_EQ(UninstallActions(places_).lines, std::vector<std::string>{"no actions were installed"});
  EXPECT_EQ(slurp(nemo), got.value[0].content);

  EXPECT_EQ(SystemActions("/opt/my apps/folderbeacon-link").err.message(),
            "the path /opt/my apps/folderbeacon-link cannot be written in the managers' command lines");
}

}  // namespace
}  // namespace folderbeacon::link
