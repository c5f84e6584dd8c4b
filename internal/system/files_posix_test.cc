/*
 * Exercises the file calls against a real folder where POSIX alone decides the outcome: modes
 * under a umask, symbolic links, a FIFO, signals and flock. Each test fills a fresh TempDir, makes
 * its calls, then compares error texts and the names left, so a stray temporary file or a link
 * wrongly kept shows up. Write failures come from the kernel: a size limit stops the text midway,
 * either as an error in this process or as the death of a forked child. The umask, the limit and
 * the signal handler belong to the whole process, so they are restored after use or changed only
 * in the child.
 */
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "internal/system/files.h"
#include "internal/system/test_support.h"

namespace folderbeacon::system {
namespace {

// The names in directory `dir`, with "/" after directories and "@" after
// symbolic links.
std::set<std::string> namesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    // Asked before is_directory, which follows links: a link to a folder would otherwise be listed
    // with "/" and pass for the folder itself.
    if (entry.is_symlink()) {
      name += "@";
    } else if (entry.is_directory()) {
      name += "/";
    }
    names.insert(name);
  }
  return names;
}

// Limits the size of files this process writes, for one scope; a write past
// the limit fails with EFBIG instead of raising SIGXFSZ.
class ScopedFileSizeLimit {
 public:
  // The signal is ignored in the initializer, before the body lowers the limit, so no write can
  // meet the limit while the signal still kills.
  explicit ScopedFileSizeLimit(rlim_t bytes) : oldHandler_(signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &old_);
    struct rlimit limit = old_;
    // Only the soft limit drops. The hard one stays, since an unprivileged process could not raise
    // it again in the destructor.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  struct rlimit old_;
  sighandler_t oldHandler_;
};

TEST(ReplaceFilePosix, WritesTheWholeTextWithTheModeOfANewFile) {
  TempDir tmp;
  const std::string t = tmp.path();
  spit(t + "/target", "the user's own text\n");
  // Longer than the new text and with another mode: writing in place would keep 0600, and without
  // truncation also the tail of the old text.
  spit(t + "/old", std::string(10000, 'o'));
  ASSERT_EQ(chmod((t + "/old").c_str(), 0600), 0);
  ASSERT_EQ(symlink("target", (t + "/link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (t + "/dangling").c_str()), 0);
  struct Case {
    std::string name;
    Access access;
    mode_t umask;
    int wantMode;
  };
  // The wanted mode is the one for the access less the umask's bits: 0755 under 027 gives 0750,
  // while 022 takes nothing from 0755, 0644 or 0600.
  const Case cases[] = {
      {"new", Access::kExecutable, 022, 0755},  {"new-entry", Access::kEveryone, 022, 0644},
      {"private", Access::kPrivate, 022, 0600}, {"masked", Access::kExecutable, 027, 0750},
      {"old", Access::kExecutable, 022, 0755},  // longer before, and another mode
      {"link", Access::kEveryone, 022, 0644},   {"dangling", Access::kEveryone, 022, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = t + "/" + c.name;
    const mode_t oldMask = umask(c.umask);
    Error err = replaceFile(path, "text of " + c.name + "\n", c.access);
    // Restored before any expectation, so that a failing case cannot pass its umask on to the
    // next.
    umask(oldMask);
    EXPECT_TRUE(err.ok()) << err.message();
    EXPECT_EQ(slurp(path), "text of " + c.name + "\n");
    EXPECT_EQ(modeOf(path), c.wantMode);
  }
  // Both links were replaced by files of their own; the file that "link" named must keep its text.
  EXPECT_EQ(slurp(t + "/target"), "the user's own text\n") << "written through a symbolic link";
  EXPECT_EQ(namesIn(t), (std::set<std::string>{"dangling", "link", "masked", "new", "new-entry", "old",
                                               "private", "target"}))
      << "the links are replaced by files and no temporary file is left";
}

TEST(ReplaceFilePosix, LeavesTheOldFileWhenAStepFails) {
  TempDir tmp;
  const std::string t = tmp.path();
  spit(t + "/file", "old text\n");
  ASSERT_TRUE(makeDirAll(t + "/full/sub", Access::kEveryone).ok());
  const std::string nul(1, '\0');
  struct Case {
    std::string path;
    std::string wantErr;  // "P" stands for the path
    rlim_t sizeLimit;     // 0: none
  };
  const Case cases[] = {
      {t + "/missing/file", "open P: no such file or directory", 0},
      {t + "/full", "open P: is a directory", 0},
      {t + "/file/x", "open P: not a directory", 0},
      {t + "/a" + nul + "b", "open P: invalid argument", 0},
      // A file system that fills up: the first write stops short, the next fails.
      {t + "/file", "write P: file too large", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Error err;
    if (c.sizeLimit != 0) {
      // The limit covers this one call and ends with the branch, before the expectations can
      // print. Of the 26 bytes the first write takes 4; writeAll then offers the other 22 and gets
      // EFBIG.
      ScopedFileSizeLimit limit(c.sizeLimit);
      err = replaceFile(c.path, "a new text that is longer\n", Access::kEveryone);
    } else {
      err = replaceFile(c.path, "a new text that is longer\n", Access::kEveryone);
    }
    std::string wantErr = c.wantErr;
    // The first capital P in each template is the placeholder. The path goes in once, so a P
    // within it does no harm, and its NUL byte is compared too.
    wantErr.replace(wantErr.find('P'), 1, c.path);
    EXPECT_EQ(err.message(), wantErr);
  }
  // Each case fails before the rename, the one step that touches the old file.
  EXPECT_EQ(slurp(t + "/file"), "old text\n");
  EXPECT_EQ(namesIn(t), (std::set<std::string>{"file", "full/"})) << "a temporary file was left";
  EXPECT_EQ(namesIn(t + "/full"), (std::set<std::string>{"sub/"}));
}

TEST(ReplaceFilePosix, AKilledRunLeavesTheOldFileAndATemporaryThatIsCleanedUp) {
  TempDir tmp;
  const std::string t = tmp.path();
  spit(t + "/file", "old text\n");
  // The child is killed (SIGXFSZ) in the middle of writing the new text.
  pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    struct rlimit none = {0, 0};
    // No core file, which could otherwise land on disk when the signal kills the child.
    setrlimit(RLIMIT_CORE, &none);
    struct rlimit small = {4, 4};
    setrlimit(RLIMIT_FSIZE, &small);
    // The default action is to die, whatever handler the child inherited. The write that starts at
    // the 4-byte limit raises the signal, so replaceFile gets no chance to remove its temporary
    // file.
    signal(SIGXFSZ, SIG_DFL);
    replaceFile(t + "/file", "a new text that is longer\n", Access::kEveryone);
    // Reached only if the signal did not come, which the parent sees as a normal exit. _exit skips
    // the exit handlers and buffers copied from the parent.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_EQ(slurp(t + "/file"), "old text\n");
  std::set<std::string> names = namesIn(t);
  ASSERT_EQ(names.size(), 2u);
  // The set is sorted and '.' comes before 'f', so the temporary file is first and "file" second.
  const std::string leftover = *names.begin();
  EXPECT_EQ(leftover.substr(0, 6), ".file.");
  // The first 4 bytes of the new text, all that the limit let through.
  EXPECT_EQ(slurp(t + "/" + leftover), "a ne");

  // Beside it, names that only look alike, and another file's leftover.
  for (const char* name : {".file.abcde", ".file.abcdefg", ".file.abc-ef", "file.abcdef", ".other.abcdef"}) {
    // Each misses the form ".file." plus six letters or digits: five, seven, a hyphen among them,
    // no leading dot, another file's name.
    spit(t + "/" + name, "x");
  }
  // The name fits, with six characters after ".file.", but it is a directory, and only regular
  // files are deleted.
  ASSERT_TRUE(makeDirAll(t + "/.file.dir123", Access::kEveryone).ok());
  removeLeftoverTemporaries(t + "/file");
  EXPECT_EQ(namesIn(t), (std::set<std::string>{".file.abc-ef", ".file.abcde", ".file.abcdefg",
                                               ".file.dir123/", ".other.abcdef", "file", "file.abcdef"}));
}

TEST(RemoveIfOursPosix, ReadsOnlyRegularFilesAndRemovesOnlyOurs) {
  TempDir tmp;
  const std::string t = tmp.path();
  spit(t + "/ours", "ours");
  spit(t + "/theirs", "theirs");
  // 1 MiB and 4 bytes, ending in "ours": isOurs would accept the content, so only the size limit
  // keeps this file.
  spit(t + "/big", std::string(size_t(1) << 20, 'x') + "ours");
  ASSERT_TRUE(makeDirAll(t + "/empty", Access::kEveryone).ok());
  ASSERT_TRUE(makeDirAll(t + "/full/sub", Access::kEveryone).ok());
  spit(t + "/full/ours", "ours");
  ASSERT_EQ(symlink("full/ours", (t + "/link-to-ours").c_str()), 0);
  ASSERT_EQ(symlink("theirs", (t + "/link-to-theirs").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (t + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink("full", (t + "/link-to-dir").c_str()), 0);
  ASSERT_EQ(mkfifo((t + "/fifo").c_str(), 0644), 0);
  const Error notOurs = Error::New("not ours");
  // Needs at least four bytes: for less, the position wraps round and substr throws. The small
  // files here hold four or six.
  auto isOurs = [](std::string_view content) { return content.substr(content.size() - 4) == "ours"; };
  // "full" reports rmdir's reason, as removeEntry prefers it to unlink's. For "theirs/x" both
  // calls say ENOTDIR, which is not the ENOENT of a missing path and so is an error; the case
  // relies on "theirs" having been kept.
  const std::pair<std::string, std::string> cases[] = {
      {"ours", ""},
      {"theirs", "not ours"},
      {"big", "not ours"},
      {"missing", ""},
      {"empty", ""},
      {"full", "remove " + t + "/full: directory not empty"},
      {"link-to-ours", ""},  // the link goes, the file it names stays
      {"link-to-theirs", "not ours"},
      {"dangling", "not ours"},
      {"link-to-dir", "not ours"},
      {"fifo", "not ours"},  // never opened, so nothing blocks
      {"theirs/x", "remove " + t + "/theirs/x: not a directory"},
  };
  for (const auto& [name, wantErr] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(removeIfOurs(t + "/" + name, isOurs, notOurs).message(), wantErr);
  }
  // The "@" shows that the refused links are still links, not merely that something has their
  // names.
  EXPECT_EQ(namesIn(t), (std::set<std::string>{"big", "dangling@", "fifo", "full/", "link-to-dir@",
                                               "link-to-theirs@", "theirs"}));
  EXPECT_EQ(slurp(t + "/full/ours"), "ours");
}

TEST(DirectoryLockPosix, ExcludesEveryOtherHolderUntilDestroyed) {
  TempDir tmp;
  const std::string t = tmp.path();
  spit(t + "/file", "x");
  auto tryLock = [&] {
    // flock belongs to the open file description, so a second open in the same process competes
    // with the lock just as another process would.
    int fd = open(t.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // LOCK_NB makes a held lock an error instead of a wait, which would never end here. errno is
    // taken before close can change it.
    int err = flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    close(fd);
    return err;
  };
  {
    DirectoryLock lock;
    ASSERT_TRUE(lock.lock(t).ok());
    EXPECT_TRUE(lock.held());
    EXPECT_EQ(tryLock(), EWOULDBLOCK);
  }
  EXPECT_EQ(tryLock(), 0);
  EXPECT_EQ(namesIn(t), std::set<std::string>{"file"}) << "the lock left something behind";

  const std::pair<std::string, std::string> failures[] = {
      {t + "/missing", "open " + t + "/missing: no such file or directory"},
      {t + "/file", "open " + t + "/file: not a directory"},
  };
  // A failed lock leaves handle_ at -1, so the destructor closes nothing.
  for (const auto& [dir, wantErr] : failures) {
    DirectoryLock lock;
    EXPECT_EQ(lock.lock(dir).message(), wantErr);
    EXPECT_FALSE(lock.held());
  }
}

}  // namespace
}  // namespace folderbeacon::system
