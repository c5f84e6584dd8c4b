// What only the POSIX store has: the modes, the flock, processes of their
// own, and XDG_RUNTIME_DIR.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "internal/flood_limit/store.h"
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

TEST(AdmitPosix, KeepsTheStateInAFolderOfItsOwn) {
  TempDir tmp;
  const std::string dir = tmp / "folderbeacon";
  for (int i = 0; i < kCapacity; ++i) {
    const base::Result<Verdict> shown = Admit(dir, [] { return kStart; });
    EXPECT_TRUE(shown.ok() && shown.value.show) << shown.err.message();
  }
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
TEST(AdmitPosix, ReadsTheClockUnderTheLock) {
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

// Runs that start at the same moment in processes of their own are counted
// one after another: exactly a bucket's worth is shown.
TEST(AdmitPosix, CountsRunsAtTheSameMomentExactly) {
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

TEST(StateDirPosix, OnlyAFolderOfTheUsersOwnThatOthersCannotWrite) {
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
