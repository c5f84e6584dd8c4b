/*
 * Checks how the desktop database's cache is read, refreshed and reported on, using real files in
 * temporary directories and fake external tools. FakeTools holds the commands found on PATH,
 * results keyed by the full command line, and a log of calls. The Manager from fakeManager works
 * through a pointer to it, so a test can change results between calls and then compare runs() with
 * the command lines it expects. The parser test needs none of this and hands cache texts straight
 * to mimeCacheListsHandler.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "internal/platform/linux/manager/manager.h"
#include "internal/platform/linux/manager/test_support.h"
#include "internal/system/files.h"

namespace folderbeacon::platform::linux_manager {
namespace {

const std::set<std::string> kToolsWithDatabase = {"xdg-mime", "gio",       "xdg-open",
                                                  "gdbus",    "dbus-send", "update-desktop-database"};
// Serves both as a key into `results` and as an expected entry of runs(), so it must match the
// command line that registration builds, character for character.
const std::string kRegister = "xdg-mime default folderbeacon.desktop x-scheme-handler/folderbeacon";

TEST(MimeCacheListsHandlerTest, FindsTheEntryUnderItsSchemeInTheCacheGroup) {
  // Ids are compared whole between semicolons, so "xfolderbeacon.desktop" and
  // "folderbeacon.desktop.old" do not match. The key must be followed directly by "=", which rules
  // out "folderbeaconx". A last line without a line feed is still read.
  const std::pair<std::string, bool> cases[] = {
      {"[MIME Cache]\nx-scheme-handler/folderbeacon=folderbeacon.desktop;\n", true},
      {"[MIME "
       "Cache]\ntext/plain=a.desktop;\nx-scheme-handler/folderbeacon=other.desktop;folderbeacon.desktop;\n",
       true},
      {"[MIME Cache]\nx-scheme-handler/folderbeacon=folderbeacon.desktop", true},
      {"", false},
      {"[MIME Cache]\n", false},
      {"[MIME Cache]\nx-scheme-handler/folderbeacon=other.desktop;\n", false},
      {"[MIME Cache]\nx-scheme-handler/folderbeacon=xfolderbeacon.desktop;folderbeacon.desktop.old;\n",
       false},
      {"[MIME Cache]\nx-scheme-handler/folderbeaconx=folderbeacon.desktop;\n", false},
      {"[MIME Cache]\nx-scheme-handler/http=folderbeacon.desktop;\n", false},
      // Only the cache group counts.
      {"[Other]\nx-scheme-handler/folderbeacon=folderbeacon.desktop;\n", false},
      {"[MIME Cache]\n[Other]\nx-scheme-handler/folderbeacon=folderbeacon.desktop;\n", false},
  };
  for (const auto& [cache, want] : cases) {
    EXPECT_EQ(mimeCacheListsHandler(cache), want) << cache;
  }
}

// Install and Uninstall with update-desktop-database on PATH: the folder of
// the desktop entry is refreshed after registering and after removing.
TEST(DesktopDatabaseTest, InstallAndUninstallRefreshTheEntryFolder) {
  struct Case {
    std::string name;
    std::string home;  // relative to the temporary directory
    std::string dataHome;
    std::string wantDir;
  };
  const Case cases[] = {
      {"default folder", "home", "", "home/.local/share/applications"},
      {"XDG_DATA_HOME", "home", "data", "data/applications"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    FakeTools tools{kToolsWithDatabase, {}, true, {}};
    Manager m = fakeManager(tmp / c.home, &tools);
    // Left unset, dataHome makes the Manager fall back to .local/share under the home.
    if (!c.dataHome.empty()) m.dataHome = tmp / c.dataHome;
    const std::string refresh = "update-desktop-database " + (tmp / c.wantDir);
    tools.results[kRegister] = {"", {}};
    tools.results[refresh] = {"", {}};

    ASSERT_TRUE(m.Install("/opt/fb/folderbeacon").ok());
    EXPECT_TRUE(system::fileExists(tmp / (c.wantDir + "/folderbeacon.desktop")));
    // The order matters: the entry is written and registered first, and the refresh comes last.
    EXPECT_EQ(tools.runs(), (std::vector<std::string>{kRegister, refresh}));

    // Emptying the log makes the next runs() show what Uninstall ran by itself: a refresh and no
    // registration command.
    tools.calls.clear();
    ASSERT_TRUE(m.Uninstall().ok());
    EXPECT_FALSE(system::fileExists(tmp / (c.wantDir + "/folderbeacon.desktop")));
    EXPECT_EQ(tools.runs(), std::vector<std::string>{refresh});
  }
}

TEST(DesktopDatabaseTest, FailuresAreReported) {
  TempDir tmp;
  // With the third field false, a command that has no entry in `results` succeeds. Install
  // therefore gets past registration here and fails at the refresh.
  FakeTools tools{kToolsWithDatabase, {}, false, {}};
  const Manager m = fakeManager(tmp.path(), &tools);
  const std::string refresh = "update-desktop-database " + tmp.path() + "/.local/share/applications";
  tools.results[refresh] = {"", Error::New("exit status 1")};

  EXPECT_EQ(m.Install("/opt/fb/folderbeacon").message(), "update-desktop-database failed: exit status 1");
  // Uninstall deletes the files before it refreshes, so it reports this error although the entry
  // is already gone, as the next check shows.
  EXPECT_EQ(m.Uninstall().message(), "update-desktop-database failed: exit status 1");
  EXPECT_FALSE(system::fileExists(tmp / ".local/share/applications/folderbeacon.desktop"));

  // A failed registration is returned before the database is touched.
  tools.calls.clear();
  tools.results[kRegister] = {"", Error::New("exit status 4")};
  // With gio still found, registration could fall back to it after xdg-mime fails, and Install
  // would not return this error.
  tools.found.erase("gio");
  EXPECT_EQ(m.Install("/opt/fb/folderbeacon").message(), "xdg-mime default failed: exit status 4");
  EXPECT_EQ(tools.runs(), std::vector<std::string>{kRegister});
}

TEST(DesktopDatabaseTest, NothingToRefreshWithoutTheToolOrTheFolder) {
  TempDir tmp;
  // The folder does not exist: nothing to refresh.
  FakeTools tools{kToolsWithDatabase, {}, true, {}};
  // Removing an absent entry counts as success, so Uninstall does go on to the refresh; the
  // missing folder is what stops it there, as the tool is on PATH.
  EXPECT_TRUE(fakeManager(tmp / "home", &tools).Uninstall().ok());
  EXPECT_TRUE(tools.runs().empty());

  // The entry could not be removed: the database still rightly lists it.
  ASSERT_TRUE(system::makeDirAll(tmp / "home/.local/share/applications/folderbeacon.desktop/keep",
                                 system::Access::kEveryone)
                  .ok());
  // A non-empty directory stands where the entry file belongs, so its removal fails and Uninstall
  // skips the refresh. The absent launcher adds no second failure to the message.
  Error err = fakeManager(tmp / "home", &tools).Uninstall();
  EXPECT_EQ(err.message(), "remove " + (tmp / "home/.local/share/applications/folderbeacon.desktop") +
                               ": directory not empty");
  EXPECT_TRUE(tools.runs().empty());
  // Clears that directory away, or the Install below could not put its entry file at the same
  // path.
  std::filesystem::remove_all(tmp / "home");

  // The tool is not on PATH: only the registration runs.
  FakeTools without{{"xdg-mime", "gio", "xdg-open", "gdbus", "dbus-send"}, {{kRegister, {"", {}}}}, true, {}};
  ASSERT_TRUE(fakeManager(tmp / "home", &without).Install("/opt/fb/folderbeacon").ok());
  EXPECT_EQ(without.runs(), std::vector<std::string>{kRegister});
}

TEST(DesktopDatabaseTest, AFolderThatLooksLikeAnOptionIsPassedAsAPath) {
  TempDir tmp;
  // The home "-home" is relative, so the working directory must be the temporary one for Install
  // to write its files there.
  ScopedCwd cwd(tmp.path());
  FakeTools tools{kToolsWithDatabase, {}, false, {}};
  ASSERT_TRUE(fakeManager("-home", &tools).Install("/opt/fb/folderbeacon").ok());
  EXPECT_EQ(tools.runs(), (std::vector<std::string>{
                              kRegister, "update-desktop-database ./-home/.local/share/applications"}));
}

TEST(DesktopDatabaseTest, StatusNotesAnEntryMissingFromTheCache) {
  struct Case {
    std::string name;
    std::string home;
    bool installed;
    bool withTool;
    std::string cache;  // "-": no mimeinfo.cache
    std::string wantNote;
  };
  const std::string kNote =
      "The desktop database does not list folderbeacon.desktop, so sandboxed apps (Flatpak, Snap) cannot "
      "open folderbeacon: links. Run: update-desktop-database ";
  const std::string kListed = "[MIME Cache]\nx-scheme-handler/folderbeacon=folderbeacon.desktop;\n";
  // "H" stands for the temporary directory, whose path is not known until the loop runs. The home
  // with a space makes shellWord quote the whole folder, so the quotes enclose the "H" as well.
  const Case cases[] = {
      {"no cache", "home", true, true, "-", kNote + "H/home/.local/share/applications"},
      {"cache without us", "home", true, true, "[MIME Cache]\ntext/plain=a.desktop;\n",
       kNote + "H/home/.local/share/applications"},
      {"cache lists us", "home", true, true, kListed, ""},
      {"a home that needs quotes", "my home", true, true, "-",
       kNote + "'H/my home/.local/share/applications'"},
      {"tool not on PATH", "home", true, false, "-", ""},
      {"not installed", "home", false, true, "-", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const std::string home = tmp / c.home;
    const std::string apps = home + "/.local/share/applications";
    ASSERT_TRUE(system::makeDirAll(apps, system::Access::kEveryone).ok());
    ASSERT_TRUE(system::makeDirAll(home + "/.local/bin", system::Access::kEveryone).ok());
    // The launcher is written for every row, so the "not installed" row is really a half
    // installation: a launcher without its desktop entry.
    spit(home + "/.local/bin/folderbeacon-handler", launcherScriptContent("/opt/fb/folderbeacon"));
    if (c.installed) spit(apps + "/folderbeacon.desktop", "[Desktop Entry]\n");
    if (c.cache != "-") spit(apps + "/mimeinfo.cache", c.cache);
    FakeTools tools{{"xdg-mime", "xdg-open", "gdbus", "notify-send"}, {}, false, {}};
    if (c.withTool) tools.found.insert("update-desktop-database");
    // The line feed imitates the tool's output; the expected note below has none, so Status must
    // trim it.
    tools.results["xdg-mime query default x-scheme-handler/folderbeacon"] = {"folderbeacon.desktop\n", {}};

    Result<status::Status> st = fakeManager(home, &tools).Status("/opt/fb/folderbeacon");
    ASSERT_TRUE(st.ok());
    std::vector<std::string> want = {"Desktop MIME default: folderbeacon.desktop"};
    if (!c.installed) {
      want.push_back(
          "Install files are incomplete. Both the desktop entry and launcher script are required.");
      // Notes are compared in order. Without the entry, the one about incomplete files comes
      // before the MIME default, and the one about the stale default follows both.
      std::swap(want[0], want[1]);
      want.push_back(
          "Desktop MIME default still points to folderbeacon.desktop, but install files are missing.");
    }
    if (!c.wantNote.empty()) {
      std::string note = c.wantNote;
      // Replaces the single letter and keeps the slash: "H/home" becomes the temporary path
      // followed by "/home". The text before it holds no "H/", so the first match is the right
      // one. Rows without quotes rely on a temporary path made of characters that shellWord leaves
      // bare.
      note.replace(note.find("H/"), 1, tmp.path());
      want.push_back(note);
    }
    EXPECT_EQ(st.value.Notes, want);
    // Status only reads: the tool is never run.
    for (const std::string& r : tools.runs()) EXPECT_EQ(r.find("update-desktop-database"), std::string::npos);
  }
}

}  // namespace
}  // namespace folderbeacon::platform::linux_manager
