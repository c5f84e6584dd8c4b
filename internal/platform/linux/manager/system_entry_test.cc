/*
 * Checks how a system-wide desktop entry is found and judged, and what Status makes of it. A case
 * writes entries into system data folders below a temporary root; the manager takes the first one
 * in order, reads the program from its Exec key and decides whether that is FolderBeacon. The last
 * test adds the user's own files and the MIME default, which together decide whether links reach
 * the system entry. Expected texts hold {} or {dir} where a path belongs, because the temporary
 * folder is known only when the case runs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "internal/platform/linux/manager/manager.h"
#include "internal/platform/linux/manager/test_support.h"
#include "internal/system/files.h"

namespace folderbeacon::platform::linux_manager {
namespace {

// Key of the faked result, so it must equal the command line the manager runs.
const std::string kQueryXdgMime = "xdg-mime query default x-scheme-handler/folderbeacon";
const std::string kDefaultNote = "Desktop MIME default: folderbeacon.desktop";

// The value goes in as it stands, so a case brings its own quotes, escapes and %u.
std::string entryRunning(const std::string& exec) {
  return "[Desktop Entry]\nType=Application\nName=FolderBeacon\nExec=" + exec +
         "\nNoDisplay=true\nMimeType=x-scheme-handler/folderbeacon;\n";
}

// Two system data folders under `root`, "local" first, as XDG_DATA_DIRS
// would list them.
Manager systemManager(const std::string& root, FakeTools* tools) {
  // The home lies beside the two data folders, which keeps the user's entry apart from the system
  // ones. Setting dataDirs below replaces the whole list, so no folder of the machine running the
  // test is searched.
  Manager m = fakeManager(root + "/home", tools);
  m.dataDirs = {root + "/local", root + "/share"};
  return m;
}

// A failed ASSERT leaves only this helper, not the test that called it, so the test goes on with
// the failure recorded and may report more that follow from it.
void putEntry(const std::string& dataDir, const std::string& content) {
  ASSERT_TRUE(system::makeDirAll(dataDir + "/applications", system::Access::kEveryone).ok());
  spit(dataDir + "/applications/folderbeacon.desktop", content);
}

// Only the program is returned, without its arguments. A missing key, a key in another group and a
// quote left open all give no value, which callers must tell apart from an empty string.
TEST(DesktopEntryProgramTest, ReadsTheExecKeyOfTheMainGroup) {
  struct Case {
    std::string name;
    std::string entry;
    std::optional<std::string> want;
  };
  // In the escaped case the file holds two backslashes before $x. The first round of unescaping,
  // for the string value, leaves one, and the second, for the quoted argument, removes it, so the
  // result is /opt/a b/$x.
  const Case cases[] = {
      {"bare", "[Desktop Entry]\nExec=/usr/bin/folderbeacon %u\n", "/usr/bin/folderbeacon"},
      {"quoted, escaped", "[Desktop Entry]\nExec=\"/opt/a b/\\\\$x\" %u\n", "/opt/a b/$x"},
      {"a bare name", "[Desktop Entry]\nExec=folderbeacon %u\n", "folderbeacon"},
      {"CR LF", "[Desktop Entry]\r\nExec=/usr/bin/folderbeacon %u\r\n", "/usr/bin/folderbeacon"},
      {"only in another group", "[Desktop Action x]\nExec=/bin/x\n", std::nullopt},
      {"no Exec key", "[Desktop Entry]\nName=x\n", std::nullopt},
      {"a quote left open", "[Desktop Entry]\nExec=\"/opt/x %u\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(desktopEntryProgram(c.entry), c.want);
  }
}

TEST(SystemEntryTest, FindsTheFirstEntryAndTellsWhetherItRunsFolderBeacon) {
  const std::string exe = "/opt/fb/folderbeacon";
  // wantFolder is the short name of the data folder, expanded below once the temporary root is
  // known.
  struct Case {
    std::string name;
    std::optional<std::string> local, share;  // entries in the two data folders
    std::set<std::string> found;              // programs that lookPath finds
    std::string wantFolder;                   // "" for no entry at all
    std::string wantProgram;
    std::string wantProblem;  // "{}" stands for the entry's path
  };
  // The same words as kWhatToDo, which is local to system_entry.cc and cannot be used here; the
  // two must be changed together.
  const std::string whatToDo =
      " Run folderbeacon --install to handle links yourself, or ask the administrator to ";
  // An entry is accepted if its program is the given executable or has the base name folderbeacon,
  // so /usr/bin/folderbeacon passes although exe lies in /opt/fb, while /bin/true fails both
  // tests. Whether the program exists is judged before its name. In the case of two entries only
  // the local program can be found, so taking the one from share by mistake would also show up as
  // a problem.
  const Case cases[] = {
      {"none", std::nullopt, std::nullopt, {}, "", "", ""},
      {"the package's",
       std::nullopt,
       entryRunning("/usr/bin/folderbeacon %u"),
       {"/usr/bin/folderbeacon"},
       "share",
       "/usr/bin/folderbeacon",
       ""},
      {"the first folder wins",
       entryRunning("/usr/local/bin/folderbeacon %u"),
       entryRunning("/usr/bin/folderbeacon %u"),
       {"/usr/local/bin/folderbeacon"},
       "local",
       "/usr/local/bin/folderbeacon",
       ""},
      {"this executable, by another name",
       std::nullopt,
       entryRunning("/opt/fb/folderbeacon %u"),
       {"/opt/fb/folderbeacon"},
       "share",
       "/opt/fb/folderbeacon",
       ""},
      {"a bare name found on PATH",
       std::nullopt,
       entryRunning("folderbeacon %u"),
       {"folderbeacon"},
       "share",
       "/usr/bin/folderbeacon",
       ""},
      {"a program that is gone",
       std::nullopt,
       entryRunning("/usr/local/bin/folderbeacon %u"),
       {},
       "share",
       "/usr/local/bin/folderbeacon",
       "The system-wide handler {} runs /usr/local/bin/folderbeacon, which is not there." + whatToDo +
           "reinstall FolderBeacon or remove that entry."},
      {"another program",
       std::nullopt,
       entryRunning("/bin/true %u"),
       {"/bin/true"},
       "share",
       "/bin/true",
       "The system-wide handler {} runs /bin/true, not FolderBeacon." + whatToDo + "remove that entry."},
      {"no Exec key",
       std::nullopt,
       "[Desktop Entry]\nName=x\n",
       {},
       "share",
       "",
       "The system-wide handler {} names no program to run." + whatToDo + "fix or remove it."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    // No command results are given, because systemEntry only looks up the program and reads the
    // file.
    FakeTools tools{c.found};
    const Manager m = systemManager(tmp.path(), &tools);
    if (c.local) putEntry(tmp / "local", *c.local);
    if (c.share) putEntry(tmp / "share", *c.share);
    SystemEntry got = m.systemEntry(exe);
    // An empty wantFolder makes the expected path empty too, which stands for no entry at all.
    const std::string folder = c.wantFolder.empty() ? "" : tmp / c.wantFolder + "/applications";
    const std::string path = folder.empty() ? "" : folder + "/folderbeacon.desktop";
    EXPECT_EQ(got.path, path);
    EXPECT_EQ(got.folder, folder);
    EXPECT_EQ(got.program, c.wantProgram);
    std::string problem = c.wantProblem;
    // Only the first {} is replaced, which is enough while a text names the path once.
    if (size_t at = problem.find("{}"); at != std::string::npos) problem.replace(at, 2, path);
    EXPECT_EQ(got.problem, problem);
  }
}

TEST(SystemEntryTest, LeavesOutTheUsersOwnFolderAndReportsAnUnreadableEntry) {
  TempDir tmp;
  FakeTools tools{{"/usr/bin/folderbeacon"}};
  Manager m = systemManager(tmp.path(), &tools);
  // The user's own applications folder listed as a system one is not one.
  m.dataDirs.insert(m.dataDirs.begin(), tmp / "home/.local/share");
  // This entry is valid and its program can be found, so nothing but the comparison of folders can
  // leave it out.
  putEntry(tmp / "home/.local/share", entryRunning("/usr/bin/folderbeacon %u"));
  EXPECT_EQ(m.systemEntry("/x").path, "");

  // A folder in place of the file counts as existing but cannot be read, so the path is still
  // reported along with the problem. It is made only now, as the check above needs both system
  // folders to be without an entry.
  const std::string entry = tmp / "share/applications/folderbeacon.desktop";
  ASSERT_TRUE(system::makeDirAll(entry, system::Access::kEveryone).ok());
  SystemEntry got = m.systemEntry("/x");
  EXPECT_EQ(got.path, entry);
  EXPECT_EQ(got.problem, "Could not read the system-wide handler: read " + entry + ": is a directory");
}

TEST(SystemEntryTest, HasSystemHandlerLooksOnlyAtTheFiles) {
  TempDir tmp;
  FakeTools tools;
  Manager m = systemManager(tmp.path(), &tools);
  putEntry(tmp / "home/.local/share", entryRunning("/usr/bin/folderbeacon %u"));
  m.dataDirs.insert(m.dataDirs.begin(), tmp / "home/.local/share");
  EXPECT_FALSE(m.HasSystemHandler());
  // The fake finds no /usr/bin/gone, yet the answer turns true: only the entry's existence counts,
  // not whether its program can run.
  putEntry(tmp / "share", entryRunning("/usr/bin/gone %u"));
  EXPECT_TRUE(m.HasSystemHandler());
  // No lookup and no tool: callers ask it to avoid them.
  EXPECT_EQ(tools.calls, std::vector<std::string>{});
}

// SystemWide needs three things: no complete handler of the user's own, folderbeacon.desktop as
// the MIME default, and a system entry that runs FolderBeacon. HandlerTarget is then the system
// program, and it stays empty when links reach neither handler.
TEST(StatusTest, TellsWhetherLinksReachTheSystemWideHandler) {
  const std::string exe = "/usr/bin/folderbeacon";
  // The user's launcher names a different program than the system entry, so HandlerTarget shows
  // which of the two was chosen.
  const std::string script = "#!/bin/sh\n# folderbeacon-target=/home/u/fb\nexec '/home/u/fb' \"$1\"\n";
  // Includes exe so that the lookup finds the system entry's program; otherwise it would be
  // reported as not there.
  const std::set<std::string> tools = {"xdg-mime",  "gio",         "xdg-open", "gdbus",
                                       "dbus-send", "notify-send", exe};
  // runAs is the path given to Status as the running program, against which the chosen target is
  // matched.
  struct Case {
    std::string name;
    std::string systemExec;
    bool launcher, userEntry;
    std::string mimeDefault;
    std::string runAs;
    bool wantInstalled, wantSystemWide;
    std::string wantTarget;
    bool wantMatches;
    std::vector<std::string> wantNotes;  // "{}" stands for the system entry's path
    bool databaseTool = false;           // update-desktop-database is on PATH
  };
  // Expected only where both of the user's files and the system entry exist, as that is when
  // removing the user's handler changes where links go.
  const std::string precedence =
      "Your own handler takes precedence over the system-wide one; after --uninstall, links go to {}.";
  // With only the user's launcher left, its target /home/u/fb is ignored and links go to exe. The
  // incomplete note appears, but none on a leftover default, since the system entry still answers
  // to that id. The note on the desktop database comes only in the case that finds
  // update-desktop-database; the others have no listing either and stay silent.
  const Case cases[] = {
      {"system-wide only",
       exe + " %u",
       false,
       false,
       "folderbeacon.desktop",
       exe,
       false,
       true,
       exe,
       true,
       {kDefaultNote}},
      {"system-wide, checked from another copy",
       exe + " %u",
       false,
       false,
       "folderbeacon.desktop",
       "/home/u/fb",
       false,
       true,
       exe,
       false,
       {kDefaultNote}},
      {"per-user and system-wide",
       exe + " %u",
       true,
       true,
       "folderbeacon.desktop",
       "/home/u/fb",
       true,
       false,
       "/home/u/fb",
       true,
       {kDefaultNote, precedence}},
      {"system-wide, overridden",
       exe + " %u",
       false,
       false,
       "other.desktop",
       exe,
       false,
       false,
       "",
       false,
       {"Desktop MIME default: other.desktop",
        "Protocol registration appears stale or overridden by another handler."}},
      {"system-wide, not in the desktop database",
       exe + " %u",
       false,
       false,
       "folderbeacon.desktop",
       exe,
       false,
       true,
       exe,
       true,
       {kDefaultNote,
        "The desktop database does not list folderbeacon.desktop, so sandboxed apps (Flatpak, Snap) cannot "
        "open "
        "folderbeacon: links. As root, run: update-desktop-database {dir}"},
       true},
      {"system-wide, but the desktop names no handler",
       exe + " %u",
       false,
       false,
       "",
       exe,
       false,
       false,
       "",
       false,
       {}},
      {"a foreign system entry",
       "/bin/true %u",
       false,
       false,
       "folderbeacon.desktop",
       exe,
       false,
       false,
       "",
       false,
       {kDefaultNote,
        "The system-wide handler {} runs /bin/true, not FolderBeacon. Run folderbeacon --install to "
        "handle links yourself, or ask the administrator to remove that entry."}},
      {"only the user's launcher left",
       exe + " %u",
       true,
       false,
       "folderbeacon.desktop",
       exe,
       false,
       true,
       exe,
       true,
       {"Install files are incomplete. Both the desktop entry and launcher script are required.",
        kDefaultNote}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    std::set<std::string> found = tools;
    found.insert("/bin/true");
    if (c.databaseTool) found.insert("update-desktop-database");
    // An empty mimeDefault becomes a lone line feed, which trims to no handler at all.
    FakeTools fake{found, {{kQueryXdgMime, {c.mimeDefault + "\n", {}}}}, true, {}};
    const Manager m = systemManager(tmp.path(), &fake);
    // The entry goes into the second data folder, so the search has to pass over the first, which
    // has none.
    putEntry(tmp / "share", entryRunning(c.systemExec));
    if (c.launcher) {
      ASSERT_TRUE(system::makeDirAll(tmp / "home/.local/bin", system::Access::kEveryone).ok());
      spit(m.launcherPath(), script);
    }
    if (c.userEntry) {
      ASSERT_TRUE(system::makeDirAll(tmp / "home/.local/share/applications", system::Access::kEveryone).ok());
      spit(m.desktopFilePath(), desktopEntryContent(m.launcherPath()));
    }
    Result<status::Status> got = m.Status(c.runAs);
    ASSERT_TRUE(got.ok());
    const std::string folder = tmp / "share/applications";
    // The path is reported in each case, even when links do not reach the entry or it runs another
    // program.
    EXPECT_EQ(got.value.SystemHandler, folder + "/folderbeacon.desktop");
    EXPECT_EQ(got.value.Installed, c.wantInstalled);
    EXPECT_EQ(got.value.SystemWide, c.wantSystemWide);
    EXPECT_EQ(got.value.HandlerTarget, c.wantTarget);
    EXPECT_EQ(got.value.MatchesCurrentExecutable, c.wantMatches);
    std::vector<std::string> notes = c.wantNotes;
    for (std::string& note : notes) {
      // The two placeholders cannot be confused: {} needs the braces side by side, so it does not
      // match inside {dir}, which is five characters long and takes the folder without the file
      // name.
      if (size_t at = note.find("{}"); at != std::string::npos)
        note.replace(at, 2, folder + "/folderbeacon.desktop");
      if (size_t at = note.find("{dir}"); at != std::string::npos) note.replace(at, 5, folder);
    }
    EXPECT_EQ(got.value.Notes, notes);
  }
}

}  // namespace
}  // namespace folderbeacon::platform::linux_manager
