// FollowLink's decisions against a Manager of the contract: what it parses,
// what it lets through the limit on links, what it hands the Manager and
// what it tells. Runs on every platform; the platform's own calls are in
// app_posix_test.cc and app_windows_test.cc.
#include "main/app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "interactive/fake_manager.h"
#include "internal/flood_limit/store.h"
#include "main/app_test_texts.h"
#include "main/test_state_folder.h"

namespace folderbeacon::main {
namespace {

// Every moment of a test is this one: the limit's state is written for it.
constexpr flood_limit::Nanos kNow = std::chrono::seconds(1000);
// The limit's state with an empty bucket: one that begins a flood, and one
// whose flood has been told already.
const std::string kFloodBegins = "v1 1005000000000 -\n";
const std::string kFloodTold = "v1 1005000000000 999000000000\n";

// A fresh folder that only this user may write, removed with its content.
class StateFolder {
 public:
  StateFolder() : path_(freshName()) {
    std::filesystem::create_directory(path_);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
  }
  ~StateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  StateFolder(const StateFolder&) = delete;
  StateFolder& operator=(const StateFolder&) = delete;

  std::string path() const { return path_.string(); }

 private:
  // A name in the temporary folder that no other run of this test uses.
  static std::filesystem::path freshName() {
    static int made = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::filesystem::temp_directory_path() /
           ("folderbeacon-app-test-" + std::to_string(now) + "-" + std::to_string(++made));
  }

  std::filesystem::path path_;
};

// The path that this platform reads in `link`.
std::string pathOf(const std::string& link) {
  return url_parser::ParseLink(link, platform::LinkPlatform()).value.path;
}

TEST(FollowLink, HandsTheManagerWhatItDecidedAndTellsEachFailureOnce) {
  const url_parser::ShareLink mounted{"fs", "projects", "Q3/report.pdf"};
  const base::Error broken = base::Error::New("no such place");
  struct Case {
    std::string name;
    std::string link;
    /// The limit's state before the run; "" for none.
    std::string state;
    /// What the Manager answers.
    base::Error openTargetErr, openShareErr;
    bool pathOnShare = false;
    int wantStatus;
    std::string wantStderr;
    std::vector<std::string> wantCalls;
  };
  const std::string local = "folderbeacon:///srv/a.txt";
  const std::string onShare = "folderbeacon:///mnt/fs/Q3/report.pdf";
  const Case cases[] = {
      {"a local path", local, "", {}, {}, false, 0, "", {"OpenTarget " + pathOf(local)}},
      {"a share from the link",
       "folderbeacon://fs/projects/Q3/report.pdf",
       "",
       {},
       {},
       false,
       0,
       "",
       {"OpenShare fs projects Q3/report.pdf"}},
      {"a share from the path", onShare, "", {}, {}, true, 0, "", {"OpenShare fs projects Q3/report.pdf"}},
      // A share link that the share rules refuse is a path like any other.
      {"a link with a user name",
       "folderbeacon://user@fs/projects/x",
       "",
       {},
       {},
       false,
       0,
       "",
       {"OpenTarget " + pathOf("folderbeacon://user@fs/projects/x")}},
      {"a parse error",
       "x:/y",
       "",
       {},
       {},
       false,
       1,
       "parse error: scheme is not folderbeacon\n",
       {"Notify " + kFailed + " / scheme is not folderbeacon"}},
      {"a path that cannot be shown",
       local,
       "",
       broken,
       {},
       false,
       1,
       "launcher error: no such place\n",
       {"OpenTarget " + pathOf(local), "Notify " + kFailed + " / no such place"}},
      // The share's own notification, and no second one.
      {"a share that cannot be shown",
       "folderbeacon://fs/projects/Q3/report.pdf",
       "",
       {},
       broken,
       false,
       1,
       "launcher error: no such place\n",
       {"OpenShare fs projects Q3/report.pdf", "Notify " + kShare + " / no such place"}},
      // An empty bucket: the first link held back tells of the flood, the
      // ones after it within the flood tell nothing more.
      {"the first link of a flood held back",
       local,
       kFloodBegins,
       {},
       {},
       false,
       1,
       kHeldBack,
       {"Notify " + kFlood + " / " + kFloodBody}},
      {"a later link of the flood held back", local, kFloodTold, {}, {}, false, 1, kHeldBack, {}},
      // Malformed links take from the same bucket: their flood is told once.
      {"a parse error that begins a flood",
       "folderbeacon:/tmp/%zz",
       kFloodBegins,
       {},
       {},
       false,
       1,
       "parse error: invalid URL escape \"%zz\"\n",
       {"Notify " + kFlood + " / " + kFloodBody}},
      {"a parse error later in the flood",
       "folderbeacon:/tmp/%zz",
       kFloodTold,
       {},
       {},
       false,
       1,
       "parse error: invalid URL escape \"%zz\"\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StateFolder folder;
    const ScopedStateFolder limit(folder.path());
    if (!c.state.empty()) {
      const std::string dir = flood_limit::StateDir();
      ASSERT_FALSE(dir.empty());
      std::filesystem::create_directory(dir);
      std::ofstream(std::filesystem::path(dir) / "links", std::ios::binary) << c.state;
    }
    interactive::FakeManager manager;
    manager.openTargetErr = c.openTargetErr;
    manager.openShareErr = c.openShareErr;
    if (c.pathOnShare) manager.pathShares[pathOf(onShare)] = mounted;

    testing::internal::CaptureStderr();
    const int status = FollowLink(manager, c.link, [] { return kNow; });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.wantStderr);
    EXPECT_EQ(status, c.wantStatus);
    EXPECT_EQ(manager.calls, c.wantCalls);
  }
}

TEST(FollowOnly, FollowsOneLinkAndTellsAnythingElseWithTheUsage) {
  const std::string usage = "This program follows links.";
  const std::string local = "folderbeacon:///srv/a.txt";
  const std::string told = "Notify FolderBeacon follows links only / ";
  struct Case {
    std::string name;
    base::Result<std::vector<std::string>> args;
    int wantStatus;
    std::string wantStderr;
    std::vector<std::string> wantCalls;
  };
  const Case cases[] = {
      {"one link", {{local}, {}}, 0, "", {"OpenTarget " + pathOf(local)}},
      {"one link that does not parse",
       {{"x:/y"}, {}},
       1,
       "parse error: scheme is not folderbeacon\n",
       {"Notify " + kFailed + " / scheme is not folderbeacon"}},
      {"no argument", {{}, {}}, 2, usage + "\n", {told + usage}},
      {"an option", {{"--install"}, {}}, 2, usage + "\n", {told + usage}},
      {"two links", {{local, local}, {}}, 2, usage + "\n", {told + usage}},
      {"an unreadable command line",
       {{}, base::Error::New("the command line is not Unicode text")},
       2,
       "the command line is not Unicode text. " + usage + "\n",
       {told + "the command line is not Unicode text. " + usage}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StateFolder folder;
    const ScopedStateFolder limit(folder.path());
    interactive::FakeManager manager;
    testing::internal::CaptureStderr();
    const int status = FollowOnly(manager, c.args, usage, [] { return kNow; });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.wantStderr);
    EXPECT_EQ(status, c.wantStatus);
    EXPECT_EQ(manager.calls, c.wantCalls);
  }
}

}  // namespace
}  // namespace folderbeacon::main
