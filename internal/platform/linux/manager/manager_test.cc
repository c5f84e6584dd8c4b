/*
 * Checks the Manager's tool probing, its notifications and the paths it derives, mostly without
 * touching the machine. Tests of behaviour build a Manager with fakeManager over a FakeTools,
 * which answers lookups from a set of names and records lookups in calls and executed commands in
 * commands. Tests of New set environment variables first, because New reads them while it builds
 * the Manager, and then look at the resulting fields. Two of them use the real libraries, search
 * and runner.
 */
#include "internal/platform/linux/manager/manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "internal/platform/linux/manager/test_support.h"

namespace folderbeacon::platform::linux_manager {
namespace {

// These must match the notes in supportStatus to the letter, since the tests compare whole
// strings.
const std::string kRegistrationNote = "Registration needs xdg-mime or gio.";
const std::string kOpenerNote = "Opening folders needs xdg-open or gio open.";
const std::string kRevealNote =
    "Precise file reveal is unavailable; FolderBeacon will fall back to opening the containing folder.";

// Each of the three probes stops at the first tool it finds, so the recorded lookups show both the
// order of the groups and where each one ended. With only gio present, xdg-mime misses and gio
// registers, xdg-open misses and gio opens, then gdbus and dbus-send both miss: six lookups and
// level "partial".
TEST(SupportStatusTest, ProbesEveryToolInOrderAndDecidesTheLevel) {
  struct Case {
    std::set<std::string> tools;
    std::vector<std::string> wantCalls;
    std::string wantLevel;
    std::string wantReason;
    std::vector<std::string> wantNotes;
  };
  // The first case has every tool, yet looks up only three, because the first choice of each group
  // is found at once.
  const Case cases[] = {
      {{"xdg-mime", "xdg-open", "gdbus", "gio", "dbus-send"},
       {"xdg-mime", "xdg-open", "gdbus"},
       "supported",
       "Supported via a user-scoped desktop entry and launcher script.",
       {}},
      {{"gio"},
       {"xdg-mime", "gio", "xdg-open", "gio", "gdbus", "dbus-send"},
       "partial",
       "Protocol registration is available, but reveal falls back to opening the containing folder.",
       {kRevealNote}},
      {{"gio", "dbus-send"},
       {"xdg-mime", "gio", "xdg-open", "gio", "gdbus", "dbus-send"},
       "supported",
       "Supported via a user-scoped desktop entry and launcher script.",
       {}},
      {{},
       {"xdg-mime", "gio", "xdg-open", "gio", "gdbus", "dbus-send"},
       "unsupported",
       "No supported protocol registration tool was found. Install xdg-mime or gio.",
       {kRegistrationNote, kOpenerNote, kRevealNote}},
      // The opener decides even when reveal works.
      {{"xdg-mime", "gdbus"},
       {"xdg-mime", "xdg-open", "gio", "gdbus"},
       "unsupported",
       "Protocol registration is available, but no file-manager open command was found.",
       {kOpenerNote}},
      // Without registration the level is decided, but the later probes still run.
      {{"xdg-open", "gdbus"},
       {"xdg-mime", "gio", "xdg-open", "gdbus"},
       "unsupported",
       "No supported protocol registration tool was found. Install xdg-mime or gio.",
       {kRegistrationNote}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.tools));
    FakeTools tools{c.tools, {}, /*strict=*/true};
    Manager m = fakeManager("/home/u", &tools);
    std::vector<std::string> wantCalls;
    // FakeTools records a lookup as "look NAME", so the bare names of the table get that prefix
    // before the comparison.
    for (const std::string& name : c.wantCalls) wantCalls.push_back("look " + name);
    Support got = m.supportStatus();
    EXPECT_EQ(tools.calls, wantCalls);
    EXPECT_EQ(got.level, c.wantLevel);
    EXPECT_EQ(got.reason, c.wantReason);
    EXPECT_EQ(got.notes, c.wantNotes);

    // Nothing is cached: a second probe looks everything up again.
    tools.calls.clear();
    m.supportStatus();
    EXPECT_EQ(tools.calls, wantCalls);
  }
}

// The level follows from the three tool probes alone; library problems only add notes. Each
// problem is placed in the middle of a sentence and followed by a full stop, so its message must
// not bring its own.
TEST(SupportStatusTest, NotesEachStartupLibraryThatCannotBeLoadedWithoutChangingTheLevel) {
  const std::string missing = "cannot load libxcb.so.1 (package libxcb1): /lib/libxcb.so.1: file too short";
  struct Case {
    std::vector<std::string> problems;
    std::vector<std::string> wantNotes;
  };
  const Case cases[] = {
      {{}, {}},
      {{missing},
       {"After a link, the desktop's busy cursor or pending launch lasts until its own timeout: " + missing +
        ". Links are shown all the same."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.problems));
    // One tool for each of registering, opening and revealing is enough for "supported", which
    // leaves the library notes as the only notes.
    FakeTools tools{{"xdg-mime", "xdg-open", "gdbus"}};
    Manager m = fakeManager("/home/u", &tools);
    // Capturing c by reference is fine because the Manager ends with the same loop pass.
    m.startupLibraryProblems = [&c] { return c.problems; };
    const Support got = m.supportStatus();
    EXPECT_EQ(got.level, "supported");
    EXPECT_EQ(got.notes, c.wantNotes);
  }
}

TEST(NewTest, ChecksTheStartupLibrariesOfThisMachine) {
  // The build needs their development files, which need the libraries.
  const Manager m = New();
  // Stops the test here if the field is unset, since calling an empty std::function throws.
  ASSERT_TRUE(m.startupLibraryProblems);
  EXPECT_EQ(m.startupLibraryProblems(), std::vector<std::string>{});
}

// hasCommand looks only at the error of the lookup, never at the path. A lookup that returns both,
// such as "bin/relative" with an error, therefore counts as not found.
TEST(HasCommandTest, FollowsTheLookupError) {
  Manager m;
  // Only lookPath is set on this Manager, because hasCommand uses no other field.
  m.lookPath = [](const std::string& name) -> Result<std::string> {
    // A match through a relative PATH entry comes with a path and an error.
    if (name == "relative") return {"bin/relative", Error::New("relative")};
    if (name == "found") return {"/usr/bin/found", Error()};
    return {"", Error::New("not found")};
  };
  EXPECT_TRUE(m.hasCommand("found"));
  EXPECT_FALSE(m.hasCommand("relative"));
  EXPECT_FALSE(m.hasCommand("missing"));
}

TEST(NotifyTest, RunsNotifySendWithTheTextsAfterTheOptions) {
  // Texts that look like options stay texts.
  const std::string summary = "--help", body = "-u critical";
  // The "--" ends the options, so a summary of "--help" is shown instead of being obeyed. It has
  // to stay directly before the two texts.
  const std::vector<std::string> want = {
      "notify-send", "--app-name=FolderBeacon", "--icon=dialog-warning", "--", summary, body};
  struct Case {
    std::set<std::string> found;
    // Results are keyed by command name; the first case has no entry for notify-send and expects
    // the run to succeed.
    std::map<std::string, Result<std::string>> results;
    std::vector<std::vector<std::string>> wantCommands;
    std::string wantError;
  };
  const Case cases[] = {
      {{"notify-send"}, {}, {want}, ""},
      {{"notify-send"},
       {{"notify-send", {"no daemon", Error::New("exit status 1")}}},
       {want},
       "notify-send failed: exit status 1"},
      {{}, {}, {}, "no desktop notification tool is available"},
  };
  for (const Case& c : cases) {
    FakeTools tools(c.found, c.results);
    // An Error that holds no failure has an empty message, so "" in wantError stands for success.
    // A failed run and a missing tool must give different messages, and the missing tool must run
    // nothing.
    EXPECT_EQ(fakeManager("/home/u", &tools).Notify(summary, body).message(), c.wantError);
    EXPECT_EQ(tools.commands, c.wantCommands);
  }
}

TEST(NotifyTest, TheBodyIsShownAsTextNeverAsMarkup) {
  // Servers read the body as markup; what a link put in it stays text.
  const std::pair<std::string, std::string> cases[] = {
      {"\"/x/<a href=\"https://example.com/\">here</a>\"",
       "\"/x/&lt;a href=\"https://example.com/\"&gt;here&lt;/a&gt;\""},
      {"<img src=\"/x.png\"/>", "&lt;img src=\"/x.png\"/&gt;"},
      {"&amp; &#60; &", "&amp;amp; &amp;#60; &amp;"},
      {"<b>", "&lt;b&gt;"},
      {std::string("a\0b\xff'\"", 6), std::string("a\0b\xff'\"", 6)},
      {"", ""},
  };
  for (const auto& [body, sent] : cases) {
    SCOPED_TRACE(body);
    FakeTools tools({"notify-send"});
    // The summary "<i>" is expected back unchanged: the escaping applies to the body alone.
    EXPECT_TRUE(fakeManager("/home/u", &tools).Notify("<i>", body).ok());
    EXPECT_EQ(tools.commands,
              (std::vector<std::vector<std::string>>{
                  {"notify-send", "--app-name=FolderBeacon", "--icon=dialog-warning", "--", "<i>", sent}}));
  }
}

// homeDir keeps the value of HOME as written, and cleaning happens only when a path is joined. So
// "/home//u/./x/.." stays in the field, while the desktop file lands under /home/u. An unset or
// empty HOME becomes ".", which cleaning removes, leaving relative paths.
TEST(NewTest, InstallPathsFollowHome) {
  struct Case {
    std::optional<std::string> home;
    std::string wantHome;
    std::string wantDesktop;
    std::string wantLauncher;
  };
  const Case cases[] = {
      {std::nullopt, ".", ".local/share/applications/folderbeacon.desktop",
       ".local/bin/folderbeacon-handler"},
      {"", ".", ".local/share/applications/folderbeacon.desktop", ".local/bin/folderbeacon-handler"},
      {"/home/u", "/home/u", "/home/u/.local/share/applications/folderbeacon.desktop",
       "/home/u/.local/bin/folderbeacon-handler"},
      {"/home/u/", "/home/u/", "/home/u/.local/share/applications/folderbeacon.desktop",
       "/home/u/.local/bin/folderbeacon-handler"},
      {"/home//u/./x/..", "/home//u/./x/..", "/home/u/.local/share/applications/folderbeacon.desktop",
       "/home/u/.local/bin/folderbeacon-handler"},
      {"/", "/", "/.local/share/applications/folderbeacon.desktop", "/.local/bin/folderbeacon-handler"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home.value_or("(unset)"));
    // The overrides need to last only while New runs, as it copies the values into strings.
    // XDG_DATA_HOME is unset too, since an absolute value would move the desktop file away from
    // HOME.
    Manager m = [&] {
      ScopedEnv home("HOME", c.home);
      ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
      return New();
    }();
    EXPECT_EQ(m.homeDir, c.wantHome);
    EXPECT_EQ(m.desktopFilePath(), c.wantDesktop);
    EXPECT_EQ(m.launcherPath(), c.wantLauncher);
  }
}

// A value that does not start with a slash leaves dataHome empty, and applicationsDir then falls
// back to the folder under HOME. An accepted value is stored as written and cleaned only in the
// joined path.
TEST(NewTest, DesktopEntryFollowsAnAbsoluteXdgDataHome) {
  struct Case {
    std::optional<std::string> dataHome;
    std::string wantDataHome;
    std::string wantDesktop;
  };
  const Case cases[] = {
      {"/data/u", "/data/u", "/data/u/applications/folderbeacon.desktop"},
      {"/data//u/", "/data//u/", "/data/u/applications/folderbeacon.desktop"},
      // Unset, empty or relative: ignored, as the XDG base directory rules say.
      {std::nullopt, "", "/home/u/.local/share/applications/folderbeacon.desktop"},
      {"", "", "/home/u/.local/share/applications/folderbeacon.desktop"},
      {"data/u", "", "/home/u/.local/share/applications/folderbeacon.desktop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataHome.value_or("(unset)"));
    Manager m = [&] {
      ScopedEnv home("HOME", "/home/u");
      ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
      return New();
    }();
    EXPECT_EQ(m.dataHome, c.wantDataHome);
    EXPECT_EQ(m.desktopFilePath(), c.wantDesktop);
    // The launcher stays in the home directory.
    EXPECT_EQ(m.launcherPath(), "/home/u/.local/bin/folderbeacon-handler");
  }
}

// The activation token wins when both variables are set. An X11 id ending in _TIME0 is treated as
// no id at all, so startupID stays empty.
TEST(NewTest, TakesTheStartupIDFromTheEnvironment) {
  struct Case {
    std::optional<std::string> activationToken;
    std::optional<std::string> desktopStartupID;
    std::string want;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, ""},
      {"tok", "x_TIME5", "tok"},
      {std::nullopt, "x_TIME5", "x_TIME5"},
      {std::nullopt, "x_TIME0", ""},
  };
  for (const Case& c : cases) {
    ScopedEnv token("XDG_ACTIVATION_TOKEN", c.activationToken);
    ScopedEnv id("DESKTOP_STARTUP_ID", c.desktopStartupID);
    EXPECT_EQ(New().startupID, c.want)
        << c.activationToken.value_or("(unset)") << " " << c.desktopStartupID.value_or("(unset)");
  }
}

// Checks that New wires in working functions, using /bin/sh.
TEST(NewTest, UsesTheRealSearchAndRunner) {
  Manager m = New();
  ASSERT_TRUE(m.lookPath);
  ASSERT_TRUE(m.run);
  EXPECT_EQ(m.lookPath("/bin/sh").value, "/bin/sh");
  // Writes to both streams and then fails, to show that a nonzero exit still returns the output,
  // with standard error merged in, next to the error.
  auto got = m.run("/bin/sh", {"-c", "echo out; echo err >&2; exit 4"});
  EXPECT_EQ(got.value, "out\nerr\n");
  EXPECT_EQ(got.err.message(), "exit status 4");
}

}  // namespace
}  // namespace folderbeacon::platform::linux_manager
