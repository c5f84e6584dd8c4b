/*
 * Tests how a link scheme is hooked into a Linux desktop: the quoting helpers, the texts of the
 * launcher script and the desktop entry, the registration commands, and whole installs and
 * uninstalls in temporary homes. The text functions are first checked against literal strings; the
 * later tests then use those same functions to say what the installed files must hold. Commands go
 * to a FakeTools, which a test passes by pointer to fakeManager and which records lookups and runs
 * in order. The file helpers below Install and Uninstall are tested last. Umask and working
 * directory belong to the whole process, so a test that changes one puts it back.
 */
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "internal/platform/linux/manager/manager.h"
#include "internal/platform/linux/manager/test_support.h"
#include "internal/system/files.h"

namespace folderbeacon::platform::linux_manager {
namespace {

// Handed to FakeTools where no tool should be missing. update-desktop-database is not in the list,
// so the uninstall tests can expect that no command runs.
const std::string kAllTools[] = {"xdg-mime", "gio", "xdg-open", "gdbus", "dbus-send"};
// A command line in the form FakeTools uses: name and arguments joined by single spaces. It serves
// as the key of a canned result and, after "run ", as an expected call, so one changed character
// breaks both.
const std::string kRegisterXdgMime = "xdg-mime default folderbeacon.desktop x-scheme-handler/folderbeacon";
// The argument order is the reverse of xdg-mime's: gio takes the type first and the desktop file
// second.
const std::string kRegisterGio = "gio mime x-scheme-handler/folderbeacon folderbeacon.desktop";

// Sets the file-creation mask for one test, so that creation modes are exact.
class ScopedUmask {
 public:
  // umask() returns the mask it replaces, so one call both sets the new mask and saves the old
  // one. With 022, a directory asked for as 0777 gets 0755 and a file asked for as 0666 gets 0644.
  explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
  // Runs also when an ASSERT_ macro returns early from the test, so the mask does not leak into
  // the next one.
  ~ScopedUmask() { umask(old_); }

 private:
  mode_t old_;
};

// Every item below `root`, relative to it, with a "/" after directories.
std::set<std::string> treeOf(const std::string& root) {
  // A set, so that a comparison does not depend on the order in which the file system lists its
  // items.
  std::set<std::string> items;
  std::error_code ec;
  // With the error_code overloads a failure gives the end iterator instead of an exception. A
  // missing root therefore yields an empty set, the same as an empty root.
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::string rel = std::filesystem::relative(it->path(), root).string();
    // The slash lets an expected tree tell a file ".local" from a directory ".local/", which the
    // tests with a file in a directory's place rely on.
    items.insert(it->is_directory() ? rel + "/" : rel);
  }
  return items;
}

// A single quote cannot stand inside single quotes, so the quoted part is closed, the quote is
// added as "'" and a new quoted part is opened: it's becomes 'it' then "'" then 's'. Empty text
// must still give '', or the word would vanish from the command line.
TEST(ShellQuoteTest, MakesOneWordWhoseValueIsTheText) {
  const std::pair<std::string, std::string> cases[] = {
      {"/opt/tools/handler", "'/opt/tools/handler'"},
      {"", "''"},
      {"/opt/it's/handler", "'/opt/it'\"'\"'s/handler'"},
      {"''", "''\"'\"''\"'\"''"},
      // Inside single quotes nothing else is special to the shell.
      {"/a b/$HOME/`x`/\"q\"/\\", "'/a b/$HOME/`x`/\"q\"/\\'"},
  };
  for (const auto& [text, want] : cases) {
    EXPECT_EQ(shellQuote(text), want) << text;
  }
}

// The marker is a shell comment, so the path stands there unquoted, and Uninstall later knows the
// script by that line. The exec line is parsed by the shell and needs shellQuote. "$1" in double
// quotes passes the link on as one argument, whatever characters it holds.
TEST(LauncherScriptContentTest, WritesTheMarkerVerbatimAndTheExecLineQuoted) {
  const std::pair<std::string, std::string> cases[] = {
      {"/opt/tools/handler",
       "#!/bin/sh\n"
       "# folderbeacon-target=/opt/tools/handler\n"
       "exec '/opt/tools/handler' \"$1\"\n"},
      {"/opt/my tools/it's",
       "#!/bin/sh\n"
       "# folderbeacon-target=/opt/my tools/it's\n"
       "exec '/opt/my tools/it'\"'\"'s' \"$1\"\n"},
      {"", "#!/bin/sh\n# folderbeacon-target=\nexec '' \"$1\"\n"},
  };
  for (const auto& [path, want] : cases) {
    EXPECT_EQ(launcherScriptContent(path), want) << path;
  }
}

// Two layers apply in a fixed order. A quote in the path becomes \" for the Exec key and then \\"
// for the string value; a backslash becomes two, then four, which is eight in a C++ literal. A
// percent sign is doubled because it starts a field code. Line feed, tab and carriage return end
// up with a single backslash, so their escape must not go through the doubling.
TEST(DesktopExecArgTest, QuotesAndEscapesOnlyWhenNeeded) {
  const std::pair<std::string, std::string> cases[] = {
      // No reserved character: bare, which xdg-open's generic mode needs.
      {"/home/user/.local/bin/folderbeacon-handler", "/home/user/.local/bin/folderbeacon-handler"},
      {".local/bin/folderbeacon-handler", ".local/bin/folderbeacon-handler"},
      {"/home/jürgen/+x,y@z:1/h", "/home/jürgen/+x,y@z:1/h"},
      // Reserved characters that need no escape inside double quotes.
      {"/home/a b/h", "\"/home/a b/h\""},
      {"/home/it's/h", "\"/home/it's/h\""},
      {"/h/>", "\"/h/>\""},
      {"/h/<", "\"/h/<\""},
      {"/h/~", "\"/h/~\""},
      {"/h/|", "\"/h/|\""},
      {"/h/&", "\"/h/&\""},
      {"/h/;", "\"/h/;\""},
      {"/h/*", "\"/h/*\""},
      {"/h/?", "\"/h/?\""},
      {"/h/#", "\"/h/#\""},
      {"/h/(", "\"/h/(\""},
      {"/h/)", "\"/h/)\""},
      {"/h/a=b", "\"/h/a=b\""},
      // Escaped for the Exec key, then the backslash doubled for a string value.
      {"/h/q\"q", "\"/h/q\\\\\"q\""},
      {"/h/d$d", "\"/h/d\\\\$d\""},
      {"/h/g`g", "\"/h/g\\\\`g\""},
      {"/h/b\\b", "\"/h/b\\\\\\\\b\""},
      {"/h/p%p", "\"/h/p%%p\""},
      // Control characters a string value may hold only escaped.
      {"/h/n\nn", "\"/h/n\\nn\""},
      {"/h/t\tt", "\"/h/t\\tt\""},
      {"/h/r\rr", "\"/h/r\\rr\""},
      {"/h/\"\\$`%", "\"/h/\\\\\"\\\\\\\\\\\\$\\\\`%%\""},
  };
  for (const auto& [path, want] : cases) {
    EXPECT_EQ(desktopExecArg(path), want) << path;
  }
}

// The path goes through desktopExecArg, while %u stays outside the quotes: it is a field code that
// the desktop replaces with the link. In the second case the quote in the path comes out as \\"
// and the backslash as four.
TEST(DesktopEntryContentTest, RunsTheLauncherWithTheLink) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/user/.local/bin/folderbeacon-handler",
       "[Desktop Entry]\n"
       "Type=Application\n"
       "Name=FolderBeacon\n"
       "Exec=/home/user/.local/bin/folderbeacon-handler %u\n"
       "NoDisplay=true\n"
       "Terminal=false\n"
       "StartupNotify=true\n"
       "MimeType=x-scheme-handler/folderbeacon;\n"},
      {"/home/a \"b\\c/.local/bin/folderbeacon-handler",
       "[Desktop Entry]\n"
       "Type=Application\n"
       "Name=FolderBeacon\n"
       "Exec=\"/home/a \\\\\"b\\\\\\\\c/.local/bin/folderbeacon-handler\" %u\n"
       "NoDisplay=true\n"
       "Terminal=false\n"
       "StartupNotify=true\n"
       "MimeType=x-scheme-handler/folderbeacon;\n"},
  };
  for (const auto& [path, want] : cases) {
    EXPECT_EQ(desktopEntryContent(path), want) << path;
  }
}

// The order of lookups matters as much as the result: gio is looked up only after xdg-mime is
// missing or has failed. A missing tool adds nothing to the message unless both are missing; two
// failures are joined with "; " in the order they were tried.
TEST(RegisterDesktopFileTest, TriesXdgMimeThenGio) {
  const Error kExit1 = Error::New("exit status 1");
  const Error kExit2 = Error::New("exit status 2");
  struct Case {
    std::string name;
    std::set<std::string> found;
    // Canned output and error by full command line. A command without an entry succeeds, as the
    // first case shows with an empty map.
    std::map<std::string, Result<std::string>> results;
    // Lookups and runs in one exact sequence, so an extra lookup also fails the case.
    std::vector<std::string> wantCalls;
    std::string wantErr;
  };
  const Case cases[] = {
      {"xdg-mime succeeds, gio never asked",
       {"xdg-mime", "gio"},
       {},
       {"look xdg-mime", "run " + kRegisterXdgMime},
       ""},
      {"xdg-mime fails, gio succeeds: the failure is dropped",
       {"xdg-mime", "gio"},
       {{kRegisterXdgMime, {"some output", kExit1}}},
       {"look xdg-mime", "run " + kRegisterXdgMime, "look gio", "run " + kRegisterGio},
       ""},
      {"only gio, failing",
       {"gio"},
       {{kRegisterGio, {"", kExit2}}},
       {"look xdg-mime", "look gio", "run " + kRegisterGio},
       "gio mime failed: exit status 2"},
      {"both failing, xdg-mime first",
       {"xdg-mime", "gio"},
       {{kRegisterXdgMime, {"", kExit1}}, {kRegisterGio, {"", Error::New("signal: killed")}}},
       {"look xdg-mime", "run " + kRegisterXdgMime, "look gio", "run " + kRegisterGio},
       "xdg-mime default failed: exit status 1; gio mime failed: signal: killed"},
      {"only xdg-mime, failing",
       {"xdg-mime"},
       {{kRegisterXdgMime, {"", kExit1}}},
       {"look xdg-mime", "run " + kRegisterXdgMime, "look gio"},
       "xdg-mime default failed: exit status 1"},
      {"neither found",
       {},
       {},
       {"look xdg-mime", "look gio"},
       "no supported Linux registration command is available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so that tools.calls holds the calls of this case alone.
    FakeTools tools{c.found, c.results, false, {}};
    Error err = fakeManager("/home/u", &tools).registerDesktopFile();
    EXPECT_EQ(err.message(), c.wantErr);
    // Checked apart from the message, since an error with an empty text would pass the comparison
    // above.
    EXPECT_EQ(err.ok(), c.wantErr.empty());
    EXPECT_EQ(tools.calls, c.wantCalls);
  }
}

TEST(InstallTest, WritesBothFilesAndRegisters) {
  ScopedUmask mask(022);
  TempDir tmp;
  // This directory does not exist yet, so Install has to create the home itself as well as what
  // lies below it.
  const std::string home = tmp.path() + "/home";
  FakeTools tools{{std::begin(kAllTools), std::end(kAllTools)}, {}, false, {}};
  const Manager m = fakeManager(home, &tools);

  ASSERT_TRUE(m.Install("/opt/tools/handler").ok());

  const std::string launcher = home + "/.local/bin/folderbeacon-handler";
  const std::string entry = home + "/.local/share/applications/folderbeacon.desktop";
  EXPECT_EQ(slurp(launcher), launcherScriptContent("/opt/tools/handler"));
  EXPECT_EQ(slurp(entry), desktopEntryContent(launcher));
  EXPECT_EQ(modeOf(launcher), 0755);
  EXPECT_EQ(modeOf(entry), 0644);
  // The empty string stands for the home. Under mask 022 each level must come out as 0755, not
  // just the deepest one.
  for (const char* dir : {"", "/.local", "/.local/share", "/.local/share/applications", "/.local/bin"}) {
    EXPECT_EQ(modeOf(home + dir), 0755) << dir;
  }
  // gio is found too but must not run, because xdg-mime has already succeeded.
  EXPECT_EQ(tools.runs(), std::vector<std::string>{kRegisterXdgMime});

  // A second install with the same path changes nothing.
  ASSERT_TRUE(m.Install("/opt/tools/handler").ok());
  EXPECT_EQ(slurp(launcher), launcherScriptContent("/opt/tools/handler"));
  EXPECT_EQ(slurp(entry), desktopEntryContent(launcher));
  // Comparing the whole tree also catches leftovers beside the two files, which checks of their
  // contents would miss.
  EXPECT_EQ(treeOf(home), (std::set<std::string>{".local/", ".local/bin/", ".local/bin/folderbeacon-handler",
                                                 ".local/share/", ".local/share/applications/",
                                                 ".local/share/applications/folderbeacon.desktop"}));
}

// Sets up old items that would show a write in place: a link whose target would be changed, and a
// file that would keep its narrower mode. Install must put new regular files at both paths
// instead.
TEST(InstallTest, ReplacesExistingFilesAndLinksWithNewFiles) {
  ScopedUmask mask(022);
  TempDir tmp;
  const std::string home = tmp.path() + "/home";
  const std::string launcher = home + "/.local/bin/folderbeacon-handler";
  const std::string entry = home + "/.local/share/applications/folderbeacon.desktop";
  ASSERT_TRUE(system::makeDirAll(home + "/.local/bin", system::Access::kEveryone).ok());
  ASSERT_TRUE(system::makeDirAll(home + "/.local/share/applications", system::Access::kEveryone).ok());
  // A dotfile manager's link at the launcher path, and an entry of 0600.
  const std::string dotfile = tmp.path() + "/dotfiles-open-link";
  spit(dotfile, "#!/bin/sh\necho mine\n");
  ASSERT_EQ(symlink(dotfile.c_str(), launcher.c_str()), 0);
  // 500 bytes is more than the new entry needs with a temporary path of usual length, so writing
  // over it without truncating would leave a tail of y's.
  spit(entry, std::string(500, 'y'));
  // Set with chmod, because the mode of a newly created file depends on the mask. Writing into
  // this file would leave it at 0600, and the 0644 check below would fail.
  ASSERT_EQ(chmod(entry.c_str(), 0600), 0);

  FakeTools tools{{std::begin(kAllTools), std::end(kAllTools)}, {}, false, {}};
  ASSERT_TRUE(fakeManager(home, &tools).Install("/opt/new").ok());

  EXPECT_EQ(slurp(dotfile), "#!/bin/sh\necho mine\n") << "written through the link";
  struct stat st;
  // lstat looks at the link itself. stat would follow it and report a regular file even if the
  // link were still there.
  ASSERT_EQ(lstat(launcher.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link itself is replaced";
  EXPECT_EQ(slurp(launcher), launcherScriptContent("/opt/new"));
  EXPECT_EQ(slurp(entry), desktopEntryContent(launcher));
  // New files get the modes of new files: a launcher must be executable.
  EXPECT_EQ(modeOf(launcher), 0755);
  EXPECT_EQ(modeOf(entry), 0644);
  EXPECT_EQ(treeOf(home), (std::set<std::string>{".local/", ".local/bin/", ".local/bin/folderbeacon-handler",
                                                 ".local/share/", ".local/share/applications/",
                                                 ".local/share/applications/folderbeacon.desktop"}));
}

// An flock lock belongs to the open file description, not to the process. A second open() of the
// home therefore competes with the one Install holds, and a single process is enough for the test.
TEST(InstallTest, HoldsTheHomeLockWhileItRegisters) {
  TempDir tmp;
  FakeTools tools{{std::begin(kAllTools), std::end(kAllTools)}, {}, false, {}};
  Manager m = fakeManager(tmp.path(), &tools);
  // Another descriptor of the home cannot take the lock while Install runs.
  std::vector<int> tryLockErrors;
  auto tryLock = [&] {
    int fd = open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // LOCK_NB is essential: the probe runs inside Install's own call, so a waiting flock would
    // wait for a lock that cannot be released until it returns. errno is read here, before close()
    // can change it.
    int err = flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    // Also drops the lock if the probe got it, so that one probe cannot disturb the next.
    close(fd);
    return err;
  };
  // A copy taken before m.run is replaced. Calling m.run from inside the new function would call
  // itself without end.
  const commandRunner fakeRun = m.run;
  m.run = [&](const std::string& name, const std::vector<std::string>& args) {
    tryLockErrors.push_back(tryLock());
    return fakeRun(name, args);
  };
  ASSERT_TRUE(m.Install("/opt/x").ok());
  // One element, as one command runs: xdg-mime succeeds and gio is not tried. A lock released
  // before registration would give 0 here instead.
  EXPECT_EQ(tryLockErrors, std::vector<int>{EWOULDBLOCK});
  EXPECT_EQ(tryLock(), 0) << "the lock outlived Install";
}

// Install must make these checks before its first change. gdbus and dbus-send do not count as
// openers on their own. A line feed in the executable path is refused because the marker holds the
// path verbatim: it would end the comment, and "touch /tmp/pwned #/target" would become a script
// line of its own. The message shows it as \n and so stays on one line.
TEST(InstallTest, RefusesWithoutChangingAnything) {
  struct Case {
    std::string name;
    std::set<std::string> found;
    std::string executable;
    std::string wantErr;
  };
  const Case cases[] = {
      {"no registration tool",
       {"xdg-open", "gdbus"},
       "/opt/x",
       "No supported protocol registration tool was found. Install xdg-mime or gio."},
      {"no opener",
       {"xdg-mime", "gdbus", "dbus-send"},
       "/opt/x",
       "Protocol registration is available, but no file-manager open command was found."},
      {"line feed in the executable path",
       {std::begin(kAllTools), std::end(kAllTools)},
       "/opt/x\ntouch /tmp/pwned #/target",
       "executable path contains a line feed: \"/opt/x\\ntouch /tmp/pwned #/target\""},
      {"line feed at the end", {"gio"}, "/opt/x\n", "executable path contains a line feed: \"/opt/x\\n\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    FakeTools tools{c.found, {}, false, {}};
    Error err = fakeManager(tmp.path(), &tools).Install(c.executable);
    EXPECT_EQ(err.message(), c.wantErr);
    // Not even .local may be left behind, so the directories too must be made after the checks.
    EXPECT_TRUE(treeOf(tmp.path()).empty());
    // Looks at runs and not at calls, since finding out which tools exist takes lookups.
    EXPECT_TRUE(tools.runs().empty());
  }
}

// gio alone is enough: it registers the handler and, with no other tool found, also counts as the
// opener. Relative and empty paths are written as given, neither resolved nor refused.
TEST(InstallTest, GoesAheadOnPartialSupportAndWithOtherOddPaths) {
  // A carriage return cannot end the marker's comment line, so it is written.
  for (const std::string exe : {"/opt/x", "/opt/x\r", "relative/x", ""}) {
    SCOPED_TRACE(exe);
    TempDir tmp;
    FakeTools tools{{"gio"}, {}, false, {}};
    ASSERT_TRUE(fakeManager(tmp.path(), &tools).Install(exe).ok());
    EXPECT_EQ(slurp(tmp.path() + "/.local/bin/folderbeacon-handler"), launcherScriptContent(exe));
    EXPECT_EQ(tools.runs(), std::vector<std::string>{kRegisterGio});
  }
}

// With "." as home, the paths in the entry must come out relative and without a leading "./".
TEST(InstallTest, UsesTheWorkingDirectoryForHomeDot) {
  TempDir tmp;
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(tmp.path().c_str()), 0);
  FakeTools tools{{std::begin(kAllTools), std::end(kAllTools)}, {}, false, {}};
  // The result is kept and not checked yet. An ASSERT_ failing here would return before the
  // working directory is put back, and later tests would run in a directory that is gone.
  Error err = fakeManager(".", &tools).Install("/opt/x");
  // Read before the chdir back, because the path is relative to the temporary home.
  std::string entry = slurp(".local/share/applications/folderbeacon.desktop");
  ASSERT_EQ(chdir(old), 0);

  ASSERT_TRUE(err.ok()) << err.message();
  EXPECT_EQ(entry, desktopEntryContent(".local/bin/folderbeacon-handler"));
  // Pins the line literally, independent of what desktopEntryContent produces. The leading line
  // feed makes sure that Exec starts its line.
  EXPECT_NE(entry.find("\nExec=.local/bin/folderbeacon-handler %u\n"), std::string::npos);
  EXPECT_EQ(slurp(tmp.path() + "/.local/bin/folderbeacon-handler"), launcherScriptContent("/opt/x"));
}

// The cases together show the order of the steps: applications directory, launcher directory,
// launcher, desktop entry, registration. With a file at .local/bin the applications directory
// already exists; with a directory at the launcher path the old entry is untouched. Nothing is
// rolled back: when the entry fails, the new launcher stays.
TEST(InstallTest, StopsAtTheFirstFailingStep) {
  // `prepare` builds the obstacle inside the temporary home; `want` lists what
  // the home holds afterwards, beside what `prepare` made.
  struct Case {
    std::string name;
    std::vector<std::string> dirs;   // made before the install
    std::vector<std::string> files;  // made before the install, holding "old"
    std::string wantErr;             // with "H" for the home directory
    std::set<std::string> wantTree;
    std::map<std::string, std::string> wantContent;
  };
  // The trailing slash lets this string and the next serve both as a prefix for file names and as
  // the form treeOf gives to directories.
  const std::string bin = ".local/bin/";
  const std::string apps = ".local/share/applications/";
  const std::string launcherFile = bin + "folderbeacon-handler";
  const std::string entryFile = apps + "folderbeacon.desktop";
  const Case cases[] = {
      {"a file where .local must be",
       {},
       {".local"},
       "mkdir H/.local: not a directory",
       {".local"},
       {{".local", "old"}}},
      {"a file where the applications directory must be",
       {},
       {".local/share"},
       "mkdir H/.local/share: not a directory",
       {".local/", ".local/share"},
       {}},
      {"a file where the launcher directory must be",
       {},
       {".local/bin"},
       "mkdir H/.local/bin: not a directory",
       {".local/", ".local/bin", ".local/share/", apps},
       {}},
      {"a non-empty directory at the launcher path",
       {launcherFile},
       {launcherFile + "/keep", entryFile},
       "open H/" + launcherFile + ": is a directory",
       {".local/", ".local/share/", apps, entryFile, bin, launcherFile + "/", launcherFile + "/keep"},
       {{entryFile, "old"}, {launcherFile + "/keep", "old"}}},
      {"a directory at the desktop entry path",
       {entryFile},
       {},
       "open H/" + entryFile + ": is a directory",
       {".local/", ".local/share/", apps, entryFile + "/", bin, launcherFile},
       {{launcherFile, launcherScriptContent("/opt/x")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const std::string home = tmp.path();
    for (const std::string& d : c.dirs)
      ASSERT_TRUE(system::makeDirAll(home + "/" + d, system::Access::kEveryone).ok());
    for (const std::string& f : c.files) {
      size_t slash = f.rfind('/');
      // ".local" as a file has no parent below the home. Without this check substr would return
      // the whole name, and a directory would be made where the file must go.
      if (slash != std::string::npos) {
        ASSERT_TRUE(system::makeDirAll(home + "/" + f.substr(0, slash), system::Access::kEveryone).ok());
      }
      spit(home + "/" + f, "old");
    }
    FakeTools tools{{std::begin(kAllTools), std::end(kAllTools)}, {}, false, {}};
    Error err = fakeManager(home, &tools).Install("/opt/x");

    std::string wantErr = c.wantErr;
    // Replacing the first H is enough: each message names one path, and no capital H comes before
    // it.
    wantErr.replace(wantErr.find('H'), 1, home);
    EXPECT_EQ(err.message(), wantErr);
    EXPECT_EQ(treeOf(home), c.wantTree);
    for (const auto& [file, content] : c.wantContent) EXPECT_EQ(slurp(home + "/" + file), content) << file;
    // Registration comes last, so a failure in an earlier step must keep it from running.
    EXPECT_TRUE(tools.runs().empty());
  }
}

// A failed registration does not undo the files. gio is not among the found tools, so the message
// has the xdg-mime part alone.
TEST(InstallTest, LeavesBothFilesWhenRegistrationFails) {
  TempDir tmp;
  FakeTools tools{
      {"xdg-mime", "xdg-open"}, {{kRegisterXdgMime, {"", Error::New("exit status 3")}}}, false, {}};
  Error err = fakeManager(tmp.path(), &tools).Install("/opt/x");
  EXPECT_EQ(err.message(), "xdg-mime default failed: exit status 3");
  const std::string launcher = tmp.path() + "/.local/bin/folderbeacon-handler";
  EXPECT_EQ(slurp(launcher), launcherScriptContent("/opt/x"));
  EXPECT_EQ(slurp(tmp.path() + "/.local/share/applications/folderbeacon.desktop"),
            desktopEntryContent(launcher));
}

// What Install writes at `file` (relative to `home`), or "old" for any
// other file.
std::string ourContent(const std::string& home, const std::string& file) {
  // The home is needed because the entry's Exec line names the launcher by its full path.
  // Uninstall compares that path, so a made-up text would be left in place.
  const std::string launcher = home + "/.local/bin/folderbeacon-handler";
  if (home + "/" + file == launcher) return launcherScriptContent("/opt/x");
  if (file == ".local/share/applications/folderbeacon.desktop") return desktopEntryContent(launcher);
  // Files inside a directory that stands at one of the two paths, such as "keep", also end here,
  // because the whole path is compared.
  return "old";
}

// Uninstall removes the entry first and then the launcher, and a failure on one does not stop the
// other: with a non-empty directory at the entry path the launcher is still gone. Failures are
// joined in that order. Missing files are no error, and an empty directory at either path is
// removed like a file.
TEST(UninstallTest, RemovesBothFilesAndNothingElse) {
  struct Case {
    std::string name;
    std::vector<std::string> dirs;
    std::vector<std::string> files;
    std::string wantErr;  // with "H" for the home directory
    std::set<std::string> wantTree;
  };
  const std::string launcherFile = ".local/bin/folderbeacon-handler";
  const std::string entryFile = ".local/share/applications/folderbeacon.desktop";
  // What stays after a full uninstall: the directories are kept, even when they are empty.
  const std::set<std::string> bareDirs = {".local/", ".local/bin/", ".local/share/",
                                          ".local/share/applications/"};
  // Takes the set by value, so it can add the bare directories to its own copy and return that.
  auto with = [&](std::set<std::string> extra) {
    extra.insert(bareDirs.begin(), bareDirs.end());
    return extra;
  };
  const Case cases[] = {
      {"nothing installed", {}, {}, "", {}},
      {"both files", {}, {launcherFile, entryFile, ".local/bin/other"}, "", with({".local/bin/other"})},
      {"only the launcher", {}, {launcherFile}, "", {".local/", ".local/bin/"}},
      {"empty directories at both paths", {launcherFile, entryFile}, {}, "", bareDirs},
      {"a non-empty directory at the desktop entry path",
       {},
       {entryFile + "/keep", launcherFile},
       "remove H/" + entryFile + ": directory not empty",
       with({entryFile + "/", entryFile + "/keep"})},
      {"both non-empty directories",
       {},
       {entryFile + "/keep", launcherFile + "/keep"},
       "remove H/" + entryFile + ": directory not empty; remove H/" + launcherFile + ": directory not empty",
       with({entryFile + "/", entryFile + "/keep", launcherFile + "/", launcherFile + "/keep"})},
      {"a file where .local/bin must be",
       {".local/share/applications"},
       {".local/bin", entryFile},
       "remove H/" + launcherFile + ": not a directory",
       {".local/", ".local/bin", ".local/share/", ".local/share/applications/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const std::string home = tmp.path();
    for (const std::string& d : c.dirs)
      ASSERT_TRUE(system::makeDirAll(home + "/" + d, system::Access::kEveryone).ok());
    for (const std::string& f : c.files) {
      // No check for a missing slash is needed here, as each file name in the table has one.
      ASSERT_TRUE(system::makeDirAll(home + "/" + f.substr(0, f.rfind('/')), system::Access::kEveryone).ok());
      spit(home + "/" + f, ourContent(home, f));
    }
    FakeTools tools{{std::begin(kAllTools), std::end(kAllTools)}, {}, false, {}};
    Error err = fakeManager(home, &tools).Uninstall();

    std::string wantErr = c.wantErr;
    // Both paths may fail, so each placeholder is replaced. Skipping home.size() characters moves
    // past the inserted text, so an "H/" inside the home path is not replaced again. In "remove
    // H/..." the H is at 7; with a home of 10 characters the search goes on at 17.
    for (size_t at = 0; (at = wantErr.find("H/", at)) != std::string::npos; at += home.size()) {
      wantErr.replace(at, 1, home);
    }
    EXPECT_EQ(err.message(), wantErr);
    EXPECT_EQ(err.ok(), wantErr.empty());
    EXPECT_EQ(treeOf(home), c.wantTree);
    // Without update-desktop-database on PATH, Uninstall runs no tool; it only
    // looks for that one once the entry is gone.
    EXPECT_TRUE(tools.runs().empty());
    for (const std::string& call : tools.calls) EXPECT_EQ(call, "look update-desktop-database");
  }
}

// The launcher counts as ours if some line starts with the marker. The entry counts if Exec in its
// [Desktop Entry] group has this home's launcher as its program: quotes, blanks around the equals
// sign, a CR at the line end and other arguments make no difference. A file that fails its test
// stays, and Uninstall reports it as an error.
TEST(UninstallTest, RemovesOnlyWhatIsOurs) {
  const std::string kLauncherKept = ": not a FolderBeacon launcher script (no marker line), left in place";
  const std::string kEntryKept =
      ": not a FolderBeacon desktop entry (its Exec line does not run the launcher), left in place";
  // Shared by the cases because their texts contain the launcher's path, which must be known
  // before the table is built. The loop therefore has to clean up after each case.
  TempDir tmp;
  const std::string home = tmp.path();
  const std::string launcher = home + "/.local/bin/folderbeacon-handler";
  const std::string entry = home + "/.local/share/applications/folderbeacon.desktop";
  // The body may hold several lines and even open another group. The CR LF case ends its body with
  // a CR, to which the line feed is added here.
  auto entryWith = [](const std::string& body) {
    return "[Desktop Entry]\nType=Application\n" + body + "\n";
  };
  struct Case {
    std::string name;
    // An empty string is not the same as nullopt: the file then exists, has no marker and must be
    // kept.
    std::optional<std::string> launcherText;  // nullopt: no launcher
    std::optional<std::string> entryText;     // nullopt: no desktop entry
    bool launcherKept;
    bool entryKept;
  };
  const Case cases[] = {
      {"both ours", launcherScriptContent("/opt/x"), desktopEntryContent(launcher), false, false},
      {"a marker line further down",
       "#!/bin/sh\n# mine now\n# folderbeacon-target=/opt/x\n",
       {},
       false,
       false},
      {"CR LF lines", "#!/bin/sh\r\n# folderbeacon-target=/opt/x\r\nexec x\r\n",
       entryWith("Exec=" + launcher + " %u\r"), false, false},
      {"the user's own script", "#!/bin/sh\necho mine\n", {}, true, false},
      {"a marker that does not start its line",
       "#!/bin/sh\n # folderbeacon-target=/opt/x\n",
       {},
       true,
       false},
      {"an empty launcher", "", {}, true, false},
      {"every Exec path quoted", {}, entryWith("Exec=\"" + launcher + "\" %u"), false, false},
      {"blanks around the equals sign", {}, entryWith("Exec = " + launcher + " %U"), false, false},
      {"another program", {}, entryWith("Exec=/usr/bin/other %u"), false, true},
      {"the launcher as an argument", {}, entryWith("Exec=env " + launcher + " %u"), false, true},
      {"a longer name", {}, entryWith("Exec=" + launcher + "2 %u"), false, true},
      {"an unclosed quote", {}, entryWith("Exec=\"" + launcher + " %u"), false, true},
      {"Exec only in an action", {}, entryWith("Name=X\n[Desktop Action a]\nExec=" + launcher), false, true},
      {"Exec in another group first", {}, "[Other]\nExec=" + launcher + "\n", false, true},
      {"no Exec line", {}, entryWith("Name=X"), false, true},
      {"an empty desktop entry", {}, "", false, true},
      {"neither ours", "echo mine\n", entryWith("Exec=other"), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(system::makeDirAll(home + "/.local/bin", system::Access::kEveryone).ok());
    ASSERT_TRUE(system::makeDirAll(home + "/.local/share/applications", system::Access::kEveryone).ok());
    if (c.launcherText) spit(launcher, *c.launcherText);
    if (c.entryText) spit(entry, *c.entryText);
    FakeTools tools{{std::begin(kAllTools), std::end(kAllTools)}, {}, false, {}};
    Error err = fakeManager(home, &tools).Uninstall();

    std::vector<std::string> wantFailures;
    // Pushed before the launcher's message, as Uninstall handles the entry first and the order
    // shows in the joined text.
    if (c.entryText && c.entryKept) wantFailures.push_back("remove " + entry + kEntryKept);
    if (c.launcherText && c.launcherKept) wantFailures.push_back("remove " + launcher + kLauncherKept);
    EXPECT_EQ(err.message(), wantFailures.empty() ? "" : base::JoinedError(wantFailures).message());
    EXPECT_EQ(err.ok(), wantFailures.empty());
    EXPECT_EQ(slurp(launcher), c.launcherKept ? *c.launcherText : "");
    EXPECT_EQ(slurp(entry), c.entryKept ? *c.entryText : "");
    // slurp gives an empty text both for a missing and for an empty file, so the mode, -1 when
    // nothing is there, tells whether the file was really removed.
    EXPECT_EQ(modeOf(launcher) != -1, c.launcherKept);
    EXPECT_EQ(modeOf(entry) != -1, c.entryKept);
    // A file kept in this case would otherwise still be there in a later case that expects none.
    // remove() just returns false if the path is already gone.
    std::filesystem::remove(launcher);
    std::filesystem::remove(entry);
  }
}

// Uninstall has to get back from the Exec line the very path that Install escaped into it. The
// last name holds text that itself looks like escapes, %%u and \s, so undoing a layer twice or in
// the wrong order gives another path. A line feed is fine in the home, unlike in the executable
// path, since the marker does not hold the home.
TEST(UninstallTest, KnowsItsEntryInEveryHome) {
  // Homes whose path the Exec line must quote or escape.
  for (const std::string name :
       {"a b", "q\"q", "b\\b", "d$d", "g`g", "p%p", "t\tt", "n\nn", "r\rr", "e=q", "s's", "%%u\\s"}) {
    SCOPED_TRACE(name);
    TempDir tmp;
    const std::string home = tmp.path() + "/" + name;
    FakeTools tools{{std::begin(kAllTools), std::end(kAllTools)}, {}, false, {}};
    const Manager m = fakeManager(home, &tools);
    ASSERT_TRUE(m.Install("/opt/x").ok());
    Error err = m.Uninstall();
    EXPECT_TRUE(err.ok()) << err.message();
    // The launcher and the entry are both gone; an entry that was not recognised would still be
    // listed.
    EXPECT_EQ(treeOf(home), (std::set<std::string>{".local/", ".local/bin/", ".local/share/",
                                                   ".local/share/applications/"}));
  }
}

TEST(FilesTest, MakeDirAll) {
  ScopedUmask mask(022);
  TempDir tmp;
  const std::string t = tmp.path();
  spit(t + "/file", "x");
  // Made with kPrivate, so that the later kEveryone calls on the same path would show if they
  // widened an existing directory from 0700 to 0755.
  ASSERT_TRUE(system::makeDirAll(t + "/d", system::Access::kPrivate).ok());
  struct Case {
    std::string path;
    std::string wantErr;  // with "T" for the temporary directory
  };
  // A blocked path is reported by the component in the way, T/file, and not by the full path asked
  // for. The NUL is added as std::string(1, '\0') because a plain literal would end at it when
  // turned into a string.
  const Case cases[] = {
      {t + "/a/b/c", ""},
      {t + "/d", ""},
      {t + "/d/", ""},
      {t + "/x/./y/.", ""},
      {t + "/file", "mkdir T/file: not a directory"},
      {t + "/file/sub/deeper", "mkdir T/file: not a directory"},
      {t + "/nul" + std::string(1, '\0') + "/sub",
       "mkdir T/nul" + std::string(1, '\0') + ": invalid argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string wantErr = c.wantErr;
    // The cases that succeed have no placeholder, and replace() with npos would throw.
    if (size_t at = wantErr.find('T'); at != std::string::npos) wantErr.replace(at, 1, t);
    EXPECT_EQ(system::makeDirAll(c.path, system::Access::kEveryone).message(), wantErr);
  }
  EXPECT_EQ(modeOf(t + "/a"), 0755);
  EXPECT_EQ(modeOf(t + "/a/b/c"), 0755);
  EXPECT_EQ(modeOf(t + "/d"), 0700) << "an existing directory is left as it is";
  EXPECT_EQ(modeOf(t + "/nul"), -1) << "a NUL byte must not cut the path";
}

// A path counts as missing whether its last part or a directory before it does not exist. The
// order of the cases matters: the link to /full goes first, and /full must still be non-empty
// afterwards. A final "." is refused by the system as an invalid argument and is reported.
TEST(FilesTest, RemoveIfExistsIgnoresOnlyAMissingPath) {
  TempDir tmp;
  const std::string t = tmp.path();
  spit(t + "/file", "x");
  ASSERT_TRUE(system::makeDirAll(t + "/empty", system::Access::kEveryone).ok());
  ASSERT_TRUE(system::makeDirAll(t + "/full/sub", system::Access::kEveryone).ok());
  ASSERT_EQ(symlink((t + "/full").c_str(), (t + "/link").c_str()), 0);
  const std::pair<std::string, std::string> cases[] = {
      {t + "/file", ""},
      {t + "/empty", ""},
      {t + "/missing", ""},
      {t + "/link", ""},  // the link goes, not what it points at
      {t + "/full", "remove " + t + "/full: directory not empty"},
      {t + "/full/sub/../sub/file/x", ""},
      {t + "/full/sub/x/y", ""},
      {t + "/full/.", "remove " + t + "/full/.: invalid argument"},
  };
  for (const auto& [path, wantErr] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(system::removeIfExists(path).message(), wantErr);
  }
  // sub is still there, so removing the link did not reach through to its target.
  EXPECT_EQ(treeOf(t), (std::set<std::string>{"full/", "full/sub/"}));

  // Made again because the first case removed it. A file in the middle of a path gives "not a
  // directory", which is reported even though nothing exists at the full path.
  spit(t + "/file", "x");
  EXPECT_EQ(system::removeIfExists(t + "/file/x").message(), "remove " + t + "/file/x: not a directory");
}

}  // namespace
}  // namespace folderbeacon::platform::linux_manager
