// Link mode on Linux, from the link to the desktop tools' runs, with the Linux
// Manager over fake tools.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "internal/platform/linux/manager/test_support.h"
#include "main/app.h"
#include "main/app_test_texts.h"

namespace folderbeacon::main {
namespace {

using base::Result;
using platform::linux_manager::fakeManager;
using platform::linux_manager::FakeTools;
using platform::linux_manager::Manager;
using system::ScopedEnv;
using system::slurp;
using system::spit;
using system::TempDir;

/// Standard error, as the program writes it, sent to a file for one scope.
class CapturedStderr {
 public:
  explicit CapturedStderr(std::string path) : path_(std::move(path)) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << "cannot open " << path_;
    if (fd >= 0) {
      dup2(fd, STDERR_FILENO);
      close(fd);
    }
  }
  ~CapturedStderr() { restore(); }
  CapturedStderr(const CapturedStderr&) = delete;
  CapturedStderr& operator=(const CapturedStderr&) = delete;

  /// Puts standard error back and returns what was written meanwhile.
  std::string text() {
    restore();
    return slurp(path_);
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }

  std::string path_;
  int saved_ = -1;
};

const std::string kNoTools = "no supported Linux file-manager commands are available";

std::vector<std::string> notifySend(const std::string& summary, const std::string& body) {
  return {"notify-send", "--app-name=FolderBeacon", "--icon=dialog-warning", "--", summary, body};
}

// Every moment of a test is this one: the limit's state is written for it.
constexpr flood_limit::Nanos kNow = std::chrono::seconds(1000);

TEST(FollowLinkTest, EveryFailureItPrintsIsToldOnceOnTheDesktop) {
  TempDir tmp;
  const uid_t other = getuid() + 4242;
  const std::string otherDir = "/run/user/" + std::to_string(other);
  const std::string file = tmp / "a.txt";
  spit(file, "");
  struct Case {
    std::string name;
    std::string link;
    /// The desktop's tools, notify-send aside.
    std::set<std::string> tools;
    /// The limit's state before the run; "" for none.
    std::string state;
    int wantStatus;
    std::string wantStderr;
    /// The notification that notify-send shows, when it is there.
    std::vector<std::vector<std::string>> wantNotified;
    /// The other tools' runs.
    std::vector<std::string> wantRuns;
  };
  const std::string uri = "file://" + file;
  const std::string showItems =
      "gdbus call --session --dest org.freedesktop.FileManager1 --object-path /org/freedesktop/FileManager1 "
      "--method org.freedesktop.FileManager1.ShowItems ['" +
      uri + "'] ";
  const Case cases[] = {
      {"shown", "folderbeacon:" + file, {"gdbus"}, "", 0, "", {}, {showItems}},
      {"parse error",
       "",
       {"gdbus"},
       "",
       1,
       "parse error: scheme is not folderbeacon\n",
       {notifySend(kFailed, "scheme is not folderbeacon")},
       {}},
      {"a parse error that quotes the link's markup",
       "folderbeacon:/tmp/%<b>",
       {"gdbus"},
       "",
       1,
       "parse error: invalid URL escape \"%<b\"\n",
       {notifySend(kFailed, "invalid URL escape \"%&lt;b\"")},
       {}},
      {"no file manager and no folder opener",
       "folderbeacon:" + file,
       {},
       "",
       1,
       "launcher error: " + kNoTools + "\n",
       {notifySend(kFailed, kNoTools)},
       {}},
      // The body is the error text, shown as text: the link's markup stays
      // what it is.
      {"launcher error with markup in the path",
       "folderbeacon:" + otherDir + "/%3Ca%20href=%22https:example.com%22%3Ex%3C/a%3E&amp;",
       {"gdbus"},
       "",
       1,
       "launcher error: \"" + otherDir + "/<a href=\\\"https:example.com\\\">x</a>&amp;\" is in another " +
           "user's private folder \"" + otherDir + "\"\n",
       {notifySend(kFailed, "\"" + otherDir +
                                "/&lt;a href=\\\"https:example.com\\\"&gt;x&lt;/a&gt;&amp;amp;\" " +
                                "is in another user's private folder \"" + otherDir + "\"")},
       {}},
      // The share's own notification, and no second one.
      {"a share that cannot be reached",
       "folderbeacon://fb-unknown-server.invalid/projects/x",
       {"gdbus", "dbus-send", "xdg-open", "gio"},
       "",
       1,
       "launcher error: the share \"projects\" on the server \"fb-unknown-server.invalid\" is not connected, "
       "and FolderBeacon connects only to servers this desktop already uses: if you trust that server, "
       "connect to smb://fb-unknown-server.invalid/projects once in your file manager (type it into the "
       "location bar), then follow the link again, or ask your administrator to add "
       "\"fb-unknown-server.invalid\" to FolderBeacon's list of servers\n",
       {notifySend(
           kShare,
           "the share \"projects\" on the server \"fb-unknown-server.invalid\" is not connected, and "
           "FolderBeacon connects only to servers this desktop already uses: if you trust that server, "
           "connect to smb://fb-unknown-server.invalid/projects once in your file manager (type it into "
           "the location bar), then follow the link again, or ask your administrator to add "
           "\"fb-unknown-server.invalid\" to FolderBeacon's list of servers")},
       {}},
      // An empty bucket: the first link held back tells of the flood, the
      // ones after it within the flood tell nothing more.
      {"the first link of a flood held back",
       "folderbeacon:" + file,
       {"gdbus"},
       "v1 1005000000000 -\n",
       1,
       kHeldBack,
       {notifySend(kFlood, kFloodBody)},
       {}},
      {"a later link of the flood held back",
       "folderbeacon:" + file,
       {"gdbus"},
       "v1 1005000000000 999000000000\n",
       1,
       kHeldBack,
       {},
       {}},
      // Malformed links take from the same bucket: their flood is told once.
      {"a parse error that begins a flood",
       "folderbeacon:/tmp/%zz",
       {"gdbus"},
       "v1 1005000000000 -\n",
       1,
       "parse error: invalid URL escape \"%zz\"\n",
       {notifySend(kFlood, kFloodBody)},
       {}},
      {"a parse error later in the flood",
       "folderbeacon:/tmp/%zz",
       {"gdbus"},
       "v1 1005000000000 999000000000\n",
       1,
       "parse error: invalid URL escape \"%zz\"\n",
       {},
       {}},
  };
  for (const Case& c : cases) {
    // Without notify-send every run makes the very calls it makes with it,
    // less that one: it is looked up, and nothing else happens.
    std::vector<std::string> callsWithNotifySend;
    for (const bool notifySendFound : {true, false}) {
      SCOPED_TRACE(c.name + (notifySendFound ? "" : ", without notify-send"));
      const std::string run = tmp / "run", state = tmp / "run/folderbeacon";
      std::filesystem::remove_all(run);
      ASSERT_EQ(mkdir(run.c_str(), 0700), 0);
      if (!c.state.empty()) {
        ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
        spit(state + "/links", c.state);
      }
      const ScopedEnv runtimeDir("XDG_RUNTIME_DIR", run);

      FakeTools tools(c.tools, {}, /*strict=*/true);
      if (notifySendFound) tools.found.insert("notify-send");
      tools.results["gdbus"] = Result<std::string>{"", {}};
      tools.results["notify-send"] = Result<std::string>{"", {}};
      Manager m = fakeManager(tmp / "home", &tools);
      m.sharePlaces = {tmp / "run", tmp / "config", tmp / "data", {tmp / "etc"}, tmp / "mountinfo", getuid()};

      CapturedStderr err(tmp / "stderr");
      const int status = FollowLink(m, c.link, [] { return kNow; });
      EXPECT_EQ(err.text(), c.wantStderr);
      EXPECT_EQ(status, c.wantStatus);

      std::vector<std::vector<std::string>> notified;
      std::vector<std::string> otherRuns, otherCalls;
      for (const std::vector<std::string>& command : tools.commands) {
        if (command[0] == "notify-send") notified.push_back(command);
      }
      for (const std::string& run : tools.runs()) {
        if (!run.starts_with("notify-send ")) otherRuns.push_back(run);
      }
      EXPECT_EQ(notified, notifySendFound ? c.wantNotified : std::vector<std::vector<std::string>>{});
      EXPECT_EQ(otherRuns, c.wantRuns);
      if (notifySendFound) {
        for (const std::string& call : tools.calls) {
          if (!call.starts_with("run notify-send ")) callsWithNotifySend.push_back(call);
        }
      } else {
        EXPECT_EQ(tools.calls, callsWithNotifySend);
      }
    }
  }
}

}  // namespace
}  // namespace folderbeacon::main
