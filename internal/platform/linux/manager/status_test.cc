/*
 * Checks how the state of the link handler is worked out, from single helpers up to the full
 * status record. The first tests read the marker line of a launcher script, look for files, parse
 * the output of gio mime and choose which tool to ask. The later ones call Status on a manager
 * with faked tools and a home in a fresh temporary folder, so a case is made up of the files it
 * writes and the command results it lists. Notes are compared as whole ordered lists: one that is
 * reworded, added or moved fails the test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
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

using namespace std::string_literals;

// These two command lines serve both as keys of the faked results and as the entries expected from
// runs(), so they must match word for word what the manager runs.
const std::string kQueryXdgMime = "xdg-mime query default x-scheme-handler/folderbeacon";
const std::string kQueryGio = "gio mime x-scheme-handler/folderbeacon";
// Expected in the cases that find neither gdbus nor dbus-send; gdbus alone is enough to keep the
// note away.
const std::string kRevealNote =
    "Precise file reveal is unavailable; FolderBeacon will fall back to opening the containing folder.";
// Expected when just one of the two files exists. With neither of them the note is absent, since
// nothing is half done.
const std::string kIncompleteNote =
    "Install files are incomplete. Both the desktop entry and launcher script are required.";
// Follows the note that names the default, when that default is not empty and is not exactly
// folderbeacon.desktop. An empty default brings neither note.
const std::string kStaleNote = "Protocol registration appears stale or overridden by another handler.";
// Stands last, even after the note on the MIME default, although the support probe's notes on
// other missing tools come first.
const std::string kNotifyNote =
    "Failed links are told only on standard error: notify-send is missing (package libnotify-bin).";
// Depends on the desktop entry: a launcher left on its own does not keep this note away.
const std::string kLeftoverNote =
    "Desktop MIME default still points to folderbeacon.desktop, but install files are missing.";

// A fixture captured from the real "gio mime x-scheme-handler/folderbeacon"
// (GLib 2.74.6, C.UTF-8 locale), kept beside this file: in the source tree
// that ctest names, else where this file was compiled.
std::string gioFixture(const std::string& name) {
  // An unset and an empty variable count alike. The fallback uses __FILE__ as the compiler was
  // given it, so a relative path is found only from the matching working directory.
  const char* source = getenv("FOLDERBEACON_SOURCE_DIR");
  std::string dir = source != nullptr && source[0] != '\0'
                        ? std::string(source) + "/internal/platform/linux/manager"
                        : std::filesystem::path(__FILE__).parent_path().string();
  std::ifstream in(dir + "/testdata/" + name, std::ios::binary);
  // EXPECT, because the ASSERT macros need a function that returns void. A missing fixture
  // therefore marks the running test as failed and goes on with an empty string, so a mismatch
  // reported after it may only be a consequence.
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The target runs from the equals sign to the next line feed or the end of the content, and
// nothing is trimmed from it. The marker must begin a line, and only a line feed starts a new one.
// An empty target is a success: it gives the same value as a missing marker, and only the error
// tells the two apart.
TEST(ReadLauncherTargetTest, TakesTheFirstMarkerLineAsItIs) {
  // A slash and 1,048,576 letters, 1,048,577 characters in all, so a reader with a limited line
  // buffer would cut the target short or fail.
  const std::string longPath = "/" + std::string(1 << 20, 'a');
  struct Case {
    std::string name;
    std::string content;
    std::string wantTarget;
    std::string wantErr;
  };
  // Literals that hold NUL bytes need the s suffix, because a plain literal would end at its first
  // NUL. The last case would then shrink from five bytes to none and merely repeat the empty file.
  // The ELF bytes are split into two literals because E is a hex digit and would otherwise be read
  // as part of the \x7f escape.
  const Case cases[] = {
      {"as installed", "#!/bin/sh\n# folderbeacon-target=/opt/x\nexec '/opt/x' \"$1\"\n", "/opt/x", ""},
      {"CR LF line ends keep the CR", "#!/bin/sh\r\n# folderbeacon-target=/opt/x\r\nexec\r\n", "/opt/x\r",
       ""},
      {"blanks kept", "# folderbeacon-target= /opt/x \n", " /opt/x ", ""},
      {"no line feed at all", "# folderbeacon-target=/opt/x", "/opt/x", ""},
      {"marker on the last line without a line feed", "#!/bin/sh\n# folderbeacon-target=/opt/x", "/opt/x",
       ""},
      {"the first of two markers", "# folderbeacon-target=/a\n# folderbeacon-target=/b\n", "/a", ""},
      {"nothing after the marker", "#!/bin/sh\n# folderbeacon-target=\n", "", ""},
      {"a very long line", "#!/bin/sh\n# folderbeacon-target=" + longPath + "\n", longPath, ""},
      {"binary content and NUL bytes around the marker",
       "\x7f"
       "ELF\x02\x01\0\0\xff\xfe\n# folderbeacon-target=/opt/\0x\xc3\n\0\n"s,
       "/opt/\0x\xc3"s, ""},
      {"marker not at the start of a line", " # folderbeacon-target=/opt/x\n", "",
       "launcher target marker not found"},
      {"marker without its equals sign", "# folderbeacon-target\n", "", "launcher target marker not found"},
      {"marker in capitals", "# FOLDERBEACON-TARGET=/opt/x\n", "", "launcher target marker not found"},
      {"marker after a CR only", "#!/bin/sh\r# folderbeacon-target=/opt/x\r", "",
       "launcher target marker not found"},
      {"empty file", "", "", "launcher target marker not found"},
      {"binary without a marker", "\0\xff\n\n\0"s, "", "launcher target marker not found"},
  };
  TempDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one path, so each write has to replace the whole former content; the rest of
    // a longer launcher would change the next result.
    const std::string path = tmp.path() + "/launcher";
    spit(path, c.content);
    Result<std::string> got = readLauncherTarget(path);
    // Checked for failures too: those cases want an empty value, so no partial target may come
    // along with an error.
    EXPECT_EQ(got.value, c.wantTarget);
    EXPECT_EQ(got.err.message(), c.wantErr);
    EXPECT_EQ(got.ok(), c.wantErr.empty());
  }
}

// Linux lets a folder be opened for reading and fails only at the read itself, which is why the
// first message starts with "read" and the one for a missing file with "open".
TEST(ReadLauncherTargetTest, ReportsTheReadError) {
  TempDir tmp;
  const std::string t = tmp.path();
  ASSERT_EQ(mkdir((t + "/dir").c_str(), 0755), 0);
  // The path with a NUL byte is refused as an invalid argument, and the message still holds the
  // whole path, NUL included. Both literals need the s suffix for that.
  const std::pair<std::string, std::string> cases[] = {
      {t + "/dir", "read " + t + "/dir: is a directory"},
      {t + "/missing", "open " + t + "/missing: no such file or directory"},
      {t + "/nul\0"s, "open " + t + "/nul\0: invalid argument"s},
  };
  for (const auto& [path, wantErr] : cases) {
    SCOPED_TRACE(path);
    Result<std::string> got = readLauncherTarget(path);
    EXPECT_EQ(got.value, "");
    EXPECT_EQ(got.err.message(), wantErr);
  }
}

// Existence is asked of what a link leads to, and folders count as well as files. The result is a
// plain bool, so a loop of links or a path that goes through a regular file reads the same as a
// missing one.
TEST(FileExistsTest, FollowsLinksAndCountsEveryFailureAsAbsent) {
  TempDir tmp;
  const std::string t = tmp.path();
  spit(t + "/file", "x");
  ASSERT_EQ(mkdir((t + "/dir").c_str(), 0755), 0);
  ASSERT_EQ(symlink((t + "/file").c_str(), (t + "/good-link").c_str()), 0);
  ASSERT_EQ(symlink((t + "/nowhere").c_str(), (t + "/dangling").c_str()), 0);
  // The link names itself, relative to its own folder, so following it never reaches a file and
  // the system gives up with an error.
  ASSERT_EQ(symlink("loop", (t + "/loop").c_str()), 0);
  // The last path tests for truncation: cut at the NUL it would name the existing file and give
  // true, so false shows that the whole string was judged.
  const std::pair<std::string, bool> cases[] = {
      {t + "/file", true},  {t + "/dir", true},      {t + "/good-link", true}, {t + "/dangling", false},
      {t + "/loop", false}, {t + "/missing", false}, {t + "/file/sub", false}, {t + "/file\0"s, false},
  };
  for (const auto& [path, want] : cases) {
    EXPECT_EQ(system::fileExists(path), want) << path;
  }
}

// A line counts only if text is left after its first colon once white space is trimmed; otherwise
// the next line is tried. The list under "Registered applications:" therefore gives nothing, as
// the heading has no text after its colon and the indented line has no colon.
TEST(ParseGioMimeOutputTest, TakesTheFirstTextAfterAColon) {
  const std::pair<std::string, std::string> cases[] = {
      {gioFixture("gio_mime_default.txt"), "folderbeacon.desktop"},
      {gioFixture("gio_mime_other.txt"), "other.desktop"},
      {gioFixture("gio_mime_none.txt"), ""},
      {"", ""},
      {"Registered applications:\n\tfolderbeacon.desktop\n", ""},
      {"Heading:\n  Default:  \t x.desktop \r\n", "x.desktop"},
      {"a: b: c\n", "b: c"},
      {"\n\n : \u00a0\n:y.desktop", "y.desktop"},
      {"Default application for \u201cx\u201d: \u3000x.desktop\u2029\n", "x.desktop"},
  };
  for (const auto& [output, want] : cases) {
    EXPECT_EQ(parseGioMimeOutput(output), want) << output;
  }
}

// A run of xdg-mime that succeeds settles the matter, even with a blank answer; only its failure,
// or its absence, leads to gio. An xdg-mime failure is not reported, so without gio the result is
// an empty success. A failure of gio, the last tool to ask, is returned.
TEST(QueryDefaultHandlerTest, AsksXdgMimeThenGio) {
  // The found set holds the programs a lookup finds, and results maps a command line to its output
  // and error. An empty wantErr means that success is expected.
  struct Case {
    std::string name;
    std::set<std::string> found;
    std::map<std::string, Result<std::string>> results;
    std::vector<std::string> wantRuns;
    std::string want;
    std::string wantErr;
  };
  // Output that comes with an error must be dropped. In the case that hands over to gio, xdg-mime
  // prints folderbeacon.desktop and fails, yet the answer wanted is other.desktop from gio.
  const Error kExit1 = Error::New("exit status 1");
  const Case cases[] = {
      {"xdg-mime answers",
       {"xdg-mime", "gio"},
       {{kQueryXdgMime, {" other.desktop\n", {}}}},
       {kQueryXdgMime},
       "other.desktop",
       ""},
      {"an empty xdg-mime answer is final",
       {"xdg-mime", "gio"},
       {{kQueryXdgMime, {" \n\t", {}}}},
       {kQueryXdgMime},
       "",
       ""},
      {"a failing xdg-mime hands over to gio",
       {"xdg-mime", "gio"},
       {{kQueryXdgMime, {"folderbeacon.desktop\n", kExit1}},
        {kQueryGio, {gioFixture("gio_mime_other.txt"), {}}}},
       {kQueryXdgMime, kQueryGio},
       "other.desktop",
       ""},
      {"a failing xdg-mime without gio leaves no trace",
       {"xdg-mime"},
       {{kQueryXdgMime, {"", kExit1}}},
       {kQueryXdgMime},
       "",
       ""},
      {"gio alone",
       {"gio", "notify-send"},
       {{kQueryGio, {gioFixture("gio_mime_default.txt"), {}}}},
       {kQueryGio},
       "folderbeacon.desktop",
       ""},
      {"gio failing",
       {"gio"},
       {{kQueryGio, {"some text: x.desktop", Error::New("exit status 2")}}},
       {kQueryGio},
       "",
       "exit status 2"},
      {"neither tool", {}, {}, {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case because it records the commands run; a shared one would carry
    // earlier runs into the comparison below.
    FakeTools tools{c.found, c.results, true, {}};
    Result<std::string> got = fakeManager("/home/u", &tools).queryDefaultHandler();
    EXPECT_EQ(got.value, c.want);
    EXPECT_EQ(got.err.message(), c.wantErr);
    // The value alone would not show a needless second query. This list proves that gio is left
    // alone once xdg-mime has answered.
    EXPECT_EQ(tools.runs(), c.wantRuns);
  }
}

// Notes from the support probe and on the install files stand before the one on the MIME default.
// Those on an overridden, leftover or differing handler follow it, and the one on notify-send
// closes the list.
TEST(StatusTest, FillsTheRecordAndNotesInOrder) {
  const std::string exe = "/opt/fb/folderbeacon";
  // The target comes from the marker line alone. The case without a marker still has an exec line
  // naming the program, and its target stays empty.
  const std::string script =
      "#!/bin/sh\n# folderbeacon-target=/opt/fb/folderbeacon\nexec '/opt/fb/folderbeacon' \"$1\"\n";
  // With this set xdg-mime is asked first, so a case where it succeeds needs no result for gio.
  const std::set<std::string> allTools = {"xdg-mime", "gio", "xdg-open", "gdbus", "dbus-send", "notify-send"};
  // The empty second member is the error, so the faked command succeeds with the given output.
  auto xdgMimeSays = [&](const std::string& out) {
    return std::map<std::string, Result<std::string>>{{kQueryXdgMime, {out, {}}}};
  };
  // wantInstalled speaks only of the two files being there: it needs both, but stays true for a
  // launcher that is binary or has no marker. exe is the path handed to Status as the running
  // program.
  struct Case {
    std::string name;
    std::optional<std::string> launcher;  // content; none for no file
    bool entry;
    std::set<std::string> found;
    std::map<std::string, Result<std::string>> results;
    std::string exe;
    bool wantInstalled;
    std::string wantTarget;
    bool wantMatches;
    std::vector<std::string> wantNotes;
  };
  // Paths match by meaning, not spelling: /opt/./fb//folderbeacon equals /opt/fb/folderbeacon. An
  // empty executable path matches nothing. An empty target does not match either, but brings no
  // note about a different executable, as there is none to name. With CR LF line ends the target
  // keeps its CR and so differs from exe, although the trimmed note shows what looks like the same
  // path.
  const Case cases[] = {
      {"installed and registered",
       script,
       true,
       allTools,
       xdgMimeSays("folderbeacon.desktop\n"),
       exe,
       true,
       "/opt/fb/folderbeacon",
       true,
       {"Desktop MIME default: folderbeacon.desktop"}},
      {"nothing installed, default left behind",
       std::nullopt,
       false,
       allTools,
       xdgMimeSays("folderbeacon.desktop"),
       exe,
       false,
       "",
       false,
       {"Desktop MIME default: folderbeacon.desktop", kLeftoverNote}},
      {"only the launcher",
       script,
       false,
       allTools,
       xdgMimeSays("folderbeacon.desktop"),
       "/elsewhere",
       false,
       "/opt/fb/folderbeacon",
       false,
       {kIncompleteNote, "Desktop MIME default: folderbeacon.desktop", kLeftoverNote}},
      {"only the desktop entry",
       std::nullopt,
       true,
       allTools,
       xdgMimeSays(""),
       exe,
       false,
       "",
       false,
       {kIncompleteNote}},
      {"overridden by another handler",
       script,
       true,
       allTools,
       xdgMimeSays("other.desktop"),
       exe,
       true,
       "/opt/fb/folderbeacon",
       true,
       {"Desktop MIME default: other.desktop", kStaleNote}},
      {"comparison with the desktop file id is exact",
       script,
       true,
       allTools,
       xdgMimeSays("FolderBeacon.desktop"),
       exe,
       true,
       "/opt/fb/folderbeacon",
       true,
       {"Desktop MIME default: FolderBeacon.desktop", kStaleNote}},
      {"white space only from xdg-mime",
       script,
       true,
       allTools,
       xdgMimeSays(" \n\t\n"),
       exe,
       true,
       "/opt/fb/folderbeacon",
       true,
       {}},
      {"another executable",
       script,
       true,
       allTools,
       xdgMimeSays("folderbeacon.desktop"),
       "/usr/bin/folderbeacon",
       true,
       "/opt/fb/folderbeacon",
       false,
       {"Desktop MIME default: folderbeacon.desktop",
        "Launcher script points to a different executable: /opt/fb/folderbeacon"}},
      {"same executable by a different spelling",
       script,
       true,
       allTools,
       xdgMimeSays("folderbeacon.desktop"),
       "/opt/./fb//folderbeacon",
       true,
       "/opt/fb/folderbeacon",
       true,
       {"Desktop MIME default: folderbeacon.desktop"}},
      {"empty executable path",
       script,
       true,
       allTools,
       xdgMimeSays("folderbeacon.desktop"),
       "",
       true,
       "/opt/fb/folderbeacon",
       false,
       {"Desktop MIME default: folderbeacon.desktop",
        "Launcher script points to a different executable: /opt/fb/folderbeacon"}},
      {"empty marker",
       "# folderbeacon-target=\n",
       true,
       allTools,
       xdgMimeSays("folderbeacon.desktop"),
       exe,
       true,
       "",
       false,
       {"Desktop MIME default: folderbeacon.desktop"}},
      {"CR LF line ends",
       "#!/bin/sh\r\n# folderbeacon-target=/opt/fb/folderbeacon\r\n",
       true,
       allTools,
       xdgMimeSays("folderbeacon.desktop"),
       exe,
       true,
       "/opt/fb/folderbeacon\r",
       false,
       {"Desktop MIME default: folderbeacon.desktop",
        // The note is trimmed; the target keeps its CR.
        "Launcher script points to a different executable: /opt/fb/folderbeacon"}},
      {"no marker",
       "#!/bin/sh\nexec /opt/fb/folderbeacon \"$1\"\n",
       true,
       allTools,
       xdgMimeSays("folderbeacon.desktop"),
       exe,
       true,
       "",
       false,
       {"Could not read launcher target: launcher target marker not found",
        "Desktop MIME default: folderbeacon.desktop"}},
      {"binary launcher",
       "\x7f"
       "ELF\0\0\xff\xfe\x01\n\0"s,
       true,
       allTools,
       xdgMimeSays("folderbeacon.desktop"),
       exe,
       true,
       "",
       false,
       {"Could not read launcher target: launcher target marker not found",
        "Desktop MIME default: folderbeacon.desktop"}},
      {"failing xdg-mime, no gio",
       script,
       true,
       {"xdg-mime", "xdg-open", "gdbus", "notify-send"},
       {{kQueryXdgMime, {"", Error::New("exit status 4")}}},
       exe,
       true,
       "/opt/fb/folderbeacon",
       true,
       {}},
      {"failing gio mime",
       script,
       true,
       {"gio", "gdbus", "notify-send"},
       {{kQueryGio, {"", Error::New("exit status 2")}}},
       exe,
       true,
       "/opt/fb/folderbeacon",
       true,
       {"Could not query the current desktop MIME handler: exit status 2"}},
      {"gio mime answers after a failing xdg-mime",
       script,
       true,
       allTools,
       {{kQueryXdgMime, {"", Error::New("exit status 5")}},
        {kQueryGio, {gioFixture("gio_mime_other.txt"), {}}}},
       exe,
       true,
       "/opt/fb/folderbeacon",
       true,
       {"Desktop MIME default: other.desktop", kStaleNote}},
      {"gio mime without a default",
       script,
       true,
       {"gio", "gdbus", "notify-send"},
       {{kQueryGio, {gioFixture("gio_mime_none.txt"), {}}}},
       exe,
       true,
       "/opt/fb/folderbeacon",
       true,
       {}},
      {"partial support: the probe's note comes first",
       script,
       true,
       {"gio", "notify-send"},
       {{kQueryGio, {gioFixture("gio_mime_default.txt"), {}}}},
       exe,
       true,
       "/opt/fb/folderbeacon",
       true,
       {kRevealNote, "Desktop MIME default: folderbeacon.desktop"}},
      {"no tools at all",
       std::nullopt,
       false,
       {},
       {},
       exe,
       false,
       "",
       false,
       {"Registration needs xdg-mime or gio.", "Opening folders needs xdg-open or gio open.", kRevealNote,
        kNotifyNote}},
      {"no notify-send: the last note says so",
       script,
       true,
       {"xdg-mime", "gio", "xdg-open", "gdbus", "dbus-send"},
       xdgMimeSays("folderbeacon.desktop\n"),
       exe,
       true,
       "/opt/fb/folderbeacon",
       true,
       {"Desktop MIME default: folderbeacon.desktop", kNotifyNote}},
      {"a note ending in a blank is trimmed",
       "# folderbeacon-target= /x \n",
       true,
       allTools,
       xdgMimeSays("folderbeacon.desktop"),
       exe,
       true,
       " /x ",
       false,
       {"Desktop MIME default: folderbeacon.desktop",
        "Launcher script points to a different executable:  /x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, since a launcher or entry left from an earlier one would count
    // as installed.
    TempDir tmp;
    const std::string home = tmp.path();
    FakeTools tools{c.found, c.results, true, {}};
    const Manager mgr = fakeManager(home, &tools);
    if (c.launcher) {
      // The folder is spelled out here while the file's path comes from the manager, so the two
      // must be changed together.
      ASSERT_TRUE(system::makeDirAll(home + "/.local/bin", system::Access::kEveryone).ok());
      spit(mgr.launcherPath(), *c.launcher);
    }
    if (c.entry) {
      ASSERT_TRUE(system::makeDirAll(home + "/.local/share/applications", system::Access::kEveryone).ok());
      // The entry runs the launcher script, not the program itself; the program is known only
      // through the marker in that script.
      spit(mgr.desktopFilePath(), desktopEntryContent(mgr.launcherPath()));
    }

    Result<status::Status> got = mgr.Status(c.exe);
    // Broken launchers and failing tools are told in the notes, so the call itself succeeds in
    // every case of the table.
    ASSERT_TRUE(got.ok());
    const status::Status& st = got.value;
    EXPECT_EQ(st.OS, "linux");
    EXPECT_EQ(st.CurrentExecutable, c.exe);
    // Level and reason are compared with the manager's own probe. This shows that Status passes
    // them on, not that the probe judges rightly.
    EXPECT_EQ(st.SupportLevel, mgr.supportStatus().level);
    EXPECT_EQ(st.SupportReason, mgr.supportStatus().reason);
    EXPECT_EQ(st.Installed, c.wantInstalled);
    EXPECT_EQ(st.HandlerTarget, c.wantTarget);
    EXPECT_EQ(st.MatchesCurrentExecutable, c.wantMatches);
    EXPECT_EQ(st.Notes, c.wantNotes);
  }
}

// Folders stand where the two files belong. They pass the check for existence but cannot be read
// as files, which separates being installed from having a readable target.
TEST(StatusTest, NotesTheReadErrorInThePlatformsWords) {
  TempDir tmp;
  const std::string home = tmp.path();
  const std::string launcher = home + "/.local/bin/folderbeacon-handler";
  ASSERT_TRUE(system::makeDirAll(launcher, system::Access::kEveryone).ok());
  ASSERT_TRUE(
      system::makeDirAll(home + "/.local/share/applications/folderbeacon.desktop", system::Access::kEveryone)
          .ok());
  // These four tools are enough to keep the probe and the notify-send check silent, so the list
  // below holds only the two notes this test is about.
  FakeTools tools{{"xdg-mime", "xdg-open", "gdbus", "notify-send"},
                  {{kQueryXdgMime, {"folderbeacon.desktop", {}}}},
                  true,
                  {}};

  Result<status::Status> got = fakeManager(home, &tools).Status("/opt/x");
  ASSERT_TRUE(got.ok());
  EXPECT_TRUE(got.value.Installed) << "directories count as existing";
  EXPECT_EQ(got.value.HandlerTarget, "");
  EXPECT_FALSE(got.value.MatchesCurrentExecutable);
  // The first note is a fixed prefix followed by the error of readLauncherTarget. No note about a
  // different executable follows, because no target was read.
  EXPECT_EQ(got.value.Notes,
            (std::vector<std::string>{"Could not read launcher target: read " + launcher + ": is a directory",
                                      "Desktop MIME default: folderbeacon.desktop"}));
}

TEST(StatusTest, NamesEachLineOfTheListOfServersItSkips) {
  TempDir tmp;
  const std::string list = tmp.path() + "/etc/folderbeacon/servers";
  ASSERT_TRUE(system::makeDirAll(tmp.path() + "/etc/folderbeacon", system::Access::kEveryone).ok());
  spit(list, "# servers\nfs /smb\nfs/ /x\nfs/projects\n");
  // The blank answer from xdg-mime brings no note on the MIME default, which leaves just the two
  // about the list.
  FakeTools tools{{"xdg-mime", "xdg-open", "gdbus", "notify-send"}, {{kQueryXdgMime, {"", {}}}}, true, {}};
  Manager m = fakeManager(tmp.path() + "/home", &tools);
  // The first folder does not exist and is passed over without a note; the list is found in the
  // second.
  m.sharePlaces.configDirs = {tmp.path() + "/none", tmp.path() + "/etc"};
  Result<status::Status> got = m.Status("/opt/x");
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got.value.Notes, (std::vector<std::string>{
                                 "A line of the list of servers is skipped: " + list +
                                     ", line 3: \"fs/ /x\": not a share name",
                                 "A line of the list of servers is skipped: " + list +
                                     ", line 4: \"fs/projects\": no folder where the share is mounted"}));
}

TEST(StatusTest, ChangesNothingOnDisk) {
  TempDir tmp;
  // A folder below the temporary one, which itself exists already. Nothing here creates it, so
  // finding it afterwards would mean that Status had written something.
  const std::string home = tmp.path() + "/home";
  FakeTools tools{{"xdg-mime", "xdg-open", "gdbus", "notify-send"}, {{kQueryXdgMime, {"", {}}}}, true, {}};
  Result<status::Status> got = fakeManager(home, &tools).Status("/opt/x");
  ASSERT_TRUE(got.ok());
  EXPECT_FALSE(std::filesystem::exists(home));
}

}  // namespace
}  // namespace folderbeacon::platform::linux_manager
