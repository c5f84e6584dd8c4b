#include "internal/flood_limit/store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "internal/system/test_support.h"

namespace folderbeacon::flood_limit {
namespace {

using std::chrono::seconds;
using system::modeOf;
using system::ScopedEnv;
using system::slurp;
using system::spit;
using system::TempDir;

constexpr Nanos kStart = seconds(1000);

// Links at one moment through the state in `dir`: how many were shown.
int ShownAtOnce(const std::string& dir, int count, Nanos now) {
  int shown = 0;
  for (int i = 0; i < count; ++i) {
    const base::Result<Verdict> v = Admit(dir, [now] { return now; });
    EXPECT_TRUE(v.ok()) << v.err.message();
    if (v.value.show) ++shown;
  }
  return shown;
}

TEST(Admit, KeepsTheStateInAFolderOfItsOwn) {
  TempDir tmp;
  const std::string dir = tmp / "folderbeacon";
  EXPECT_EQ(ShownAtOnce(dir, kCapacity, kStart), kCapacity);
  EXPECT_EQ(modeOf(dir), 0700);
  EXPECT_EQ(modeOf(dir + "/links"), 0600);
  EXPECT_EQ(slurp(dir + "/links"), "v1 1005000000000 -\n");

  const base::Result<Verdict> held = Admit(dir, [] { return kStart; });
  EXPECT_TRUE(held.ok()) << held.err.message();
  EXPECT_FALSE(held.value.show);
  EXPECT_TRUE(held.value.floodBegins);
  EXPECT_EQ(slurp(dir + "/links"), "v1 1005000000000 1000000000000\n");
  // Nothing else is left in the folder: the lock is on the folder itself.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"links"});
}

// The moment is read under the lock: read before it, it could lie before one
// that another run, taking the lock first, has already written.
TEST(Admit, ReadsTheClockUnderTheLock) {
  TempDir tmp;
  const std::string dir = tmp / "fb";
  int clockReads = 0;
  const base::Result<Verdict> v = Admit(dir, [&] {
    ++clockReads;
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0) << "the folder is not locked";
    close(fd);
    return kStart;
  });
  EXPECT_TRUE(v.ok()) << v.err.message();
  EXPECT_EQ(clockReads, 1);
}

TEST(Admit, AStateThatCannotBeReadStartsAfresh) {
  const std::string cases[] = {
      "",
      "garbage",
      "v1 9999999999999 -",  // no line feed: written by half
      "v1 9999999999999 -\nmore\n",
      "v2 1005000000000 -\n",
      "v1 1005000000000 x\n",
      "v1  1005000000000 -\n",
      "v1 99999999999999999999999 -\n",
      std::string("v1 1005000000000 -\n\0", 20),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    TempDir tmp;
    ASSERT_EQ(mkdir((tmp / "fb").c_str(), 0700), 0);
    spit(tmp / "fb/links", text);
    EXPECT_EQ(ShownAtOnce(tmp / "fb", kCapacity + 1, kStart), kCapacity);
    EXPECT_EQ(slurp(tmp / "fb/links"), "v1 1005000000000 1000000000000\n");
  }
}

TEST(Admit, ReadsWhatItWrote) {
  TempDir tmp;
  ASSERT_EQ(mkdir((tmp / "fb").c_str(), 0700), 0);
  // Full again in 4 s: room for one link.
  spit(tmp / "fb/links", "v1 1004000000000 -\n");
  EXPECT_EQ(ShownAtOnce(tmp / "fb", 3, kStart), 1);
  const State written = {.fullAt = kStart + seconds(5), .heldBackAt = kStart};
  EXPECT_EQ(ParseState(slurp(tmp / "fb/links")), written);
  EXPECT_EQ(ParseState(FormatState(State{})), State{});
}

// When the state cannot be kept, or the folder cannot be locked, every link
// is shown: the limit never stops a link by failing itself.
TEST(Admit, ShowsTheLinkWhenTheStateCannotBeKept) {
  struct Case {
    std::string what;
    std::string make;  // "dir" or "file" at the path below
    std::string path;  // under the temporary directory
    std::string error;
  };
  const Case cases[] = {
      {"state file is a folder", "dir", "fb/links", "open TMP/fb/links: is a directory"},
      {"state folder is a file", "file", "fb", "mkdir TMP/fb: not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    ASSERT_EQ(mkdir((tmp / "fb").c_str(), 0700), 0);
    if (c.make == "file") {
      ASSERT_EQ(rmdir((tmp / "fb").c_str()), 0);
      spit(tmp / c.path, "x");
    } else {
      ASSERT_EQ(mkdir((tmp / c.path).c_str(), 0700), 0);
    }
    for (int i = 0; i < 2 * kCapacity; ++i) {
      const base::Result<Verdict> v = Admit(tmp / "fb", [] { return kStart; });
      EXPECT_TRUE(v.value.show);
      std::string error = v.err.message();
      if (const size_t at = error.find(tmp.path()); at != std::string::npos) {
        error.replace(at, tmp.path().size(), "TMP");
      }
      EXPECT_EQ(error, c.error);
    }
  }
}

// Runs that start at the same moment in processes of their own are counted
// one after another: exactly a bucket's worth is shown.
TEST(Admit, CountsRunsAtTheSameMomentExactly) {
  TempDir tmp;
  const std::string dir = tmp / "fb";
  constexpr int kRuns = 24;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kRuns; ++i) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(go[1]);
      char c;
      // Waits until the parent closes its end: all start together.
      while (read(go[0], &c, 1) < 0) {
      }
      const base::Result<Verdict> v = Admit(dir, [] { return kStart; });
      _exit(!v.ok() ? 2 : v.value.show ? 0 : 1);
    }
    children.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  int shown = 0, held = 0;
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2);
    (WEXITSTATUS(status) == 0 ? shown : held) += 1;
  }
  EXPECT_EQ(shown, kCapacity);
  EXPECT_EQ(held, kRuns - kCapacity);
}

TEST(StateDir, OnlyAFolderOfTheUsersOwnThatOthersCannotWrite) {
  TempDir tmp;
  const std::string own = tmp / "own", open = tmp / "open", others = tmp / "others";
  ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  ASSERT_EQ(mkdir(others.c_str(), 0700), 0);
  // A folder of another user: root hands one to nobody; anyone else finds
  // one in the root folder.
  std::string notOwn = "/";
  if (geteuid() == 0) {
    ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
    notOwn = others;
  }
  spit(tmp / "file", "");
  struct Case {
    std::optional<std::string> runtime;
    std::string dir;
  };
  const Case cases[] = {
      {own, own + "/folderbeacon"},
      {own + "/", own + "/folderbeacon"},
      {std::nullopt, ""},
      {"", ""},
      {"relative", ""},
      {open, ""},
      {notOwn, ""},
      {tmp / "file", ""},
      {tmp / "missing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runtime.value_or("(unset)"));
    ScopedEnv env("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(StateDir(), c.dir);
  }
}

}  // namespace
}  // namespace folderbeacon::flood_limit
