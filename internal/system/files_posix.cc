// The POSIX calls of files.cc, with errno for their reasons, and the
// directory lock (flock).
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "internal/base/sys_error.h"
#include "internal/system/file_primitives.h"
#include "internal/system/files.h"
#include "internal/system/temporary_name.h"

namespace folderbeacon::system {

namespace {

// The system calls below take C strings, which would silently cut a path at
// its first NUL byte; such a path is refused with EINVAL instead, as the
// system itself would refuse a name it cannot represent.

int statPath(const std::string& path, struct stat* st) {
  if (base::HasNul(path)) return EINVAL;
  return stat(path.c_str(), st) == 0 ? 0 : errno;
}

int lstatPath(const std::string& path, struct stat* st) {
  if (base::HasNul(path)) return EINVAL;
  return lstat(path.c_str(), st) == 0 ? 0 : errno;
}

int openPath(const std::string& path, int flags, mode_t mode, int* fd) {
  if (base::HasNul(path)) return EINVAL;
  for (;;) {
    *fd = open(path.c_str(), flags | O_CLOEXEC, mode);
    if (*fd >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int unlinkPath(const std::string& path) {
  if (base::HasNul(path)) return EINVAL;
  while (unlink(path.c_str()) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int rmdirPath(const std::string& path) {
  if (base::HasNul(path)) return EINVAL;
  while (rmdir(path.c_str()) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int syncFile(int fd) {
  while (fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// The folder of a prefix as splitPath gives it: "." for none.
std::string folderOf(const std::string& prefix) { return prefix.empty() ? "." : prefix; }

void syncDirectory(const std::string& dir) {
  int fd = -1;
  if (openPath(dir, O_RDONLY | O_DIRECTORY, 0, &fd) != 0) return;
  syncFile(fd);
  close(fd);
}

}  // namespace

namespace primitives {

base::Error platformError(std::string_view op, const std::string& path, Code code) {
  return base::PathError(op, path, int(code));
}

bool isMissing(Code code) { return code == ENOENT; }

bool isTaken(Code code) { return code == EEXIST; }

// Each call refuses a NUL byte itself, so that makeDirAll names the first
// folder it cannot make.
base::Error nameError(std::string_view, const std::string&) { return {}; }

bool isVolume(std::string_view) { return false; }

Code isDirectory(const std::string& path, bool followLinks, bool* directory) {
  struct stat st;
  if (int err = followLinks ? statPath(path, &st) : lstatPath(path, &st); err != 0) return err;
  *directory = S_ISDIR(st.st_mode);
  return 0;
}

Code makeDir(const std::string& path, Access access) {
  if (base::HasNul(path)) return EINVAL;
  const mode_t mode = access == Access::kPrivate ? 0700 : 0755;
  while (mkdir(path.c_str(), mode) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

Code mayReplace(const std::string& path) {
  // A symbolic link is replaced whatever it names.
  struct stat st;
  if (lstatPath(path, &st) != 0) return 0;
  if (S_ISDIR(st.st_mode)) return kIsDirectory;
  if (!S_ISLNK(st.st_mode) && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  return 0;
}

Code createNew(const std::string& path, Access access, Handle* file) {
  const mode_t mode = access == Access::kPrivate ? 0600 : access == Access::kEveryone ? 0644 : 0755;
  int fd = -1;
  if (int err = openPath(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode, &fd); err != 0) return err;
  *file = fd;
  return 0;
}

Code writeAll(Handle file, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(int(file), data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return kShortWrite;
    done += size_t(n);
  }
  return 0;
}

Code flush(Handle file) { return syncFile(int(file)); }

// Linux releases the descriptor even when close reports an error, so it is
// never retried.
Code closeFile(Handle file) { return close(int(file)) == 0 ? 0 : errno; }

Code renameOver(const std::string& from, const std::string& to, bool durable) {
  if (base::HasNul(from) || base::HasNul(to)) return EINVAL;
  while (rename(from.c_str(), to.c_str()) != 0) {
    if (errno != EINTR) return errno;
  }
  // The new file is in place; making the rename itself durable is a bonus,
  // and some file systems refuse to sync a directory, so a failure here does
  // not undo a replacement that happened.
  if (durable) {
    const size_t slash = to.rfind('/');
    syncDirectory(slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash));
  }
  return 0;
}

Code deleteFile(const std::string& path) { return unlinkPath(path); }

// When both unlink and rmdir fail, rmdir's reason is the true one unless it
// says ENOTDIR (the path is not a directory, so unlink's reason stands).
Code removeEntry(const std::string& path) {
  int unlinkErr = unlinkPath(path);
  if (unlinkErr == 0) return 0;
  int rmdirErr = rmdirPath(path);
  if (rmdirErr == 0) return 0;
  return rmdirErr != ENOTDIR ? rmdirErr : unlinkErr;
}

Code openForReading(const std::string& path, Handle* file) {
  int fd = -1;
  if (int err = openPath(path, O_RDONLY, 0, &fd); err != 0) return err;
  *file = fd;
  return 0;
}

Code openIfRegular(const std::string& path, Handle* file) {
  struct stat st;
  if (statPath(path, &st) != 0 || !S_ISREG(st.st_mode)) return kNotRegular;
  int fd = -1;
  if (int err = openPath(path, O_RDONLY | O_NONBLOCK, 0, &fd); err != 0) return err;
  *file = fd;
  return 0;
}

Code isRegular(Handle file, bool* regular) {
  struct stat st;
  if (fstat(int(file), &st) != 0) return errno;
  *regular = S_ISREG(st.st_mode);
  return 0;
}

Code readUpTo(Handle file, size_t limit, std::string* content) {
  char buf[65536];
  while (content->size() <= limit) {
    ssize_t n = read(int(file), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    content->append(buf, size_t(n));
  }
  return 0;
}

void deleteFilesNamed(const std::string& prefix, const std::function<bool(std::string_view)>& match) {
  if (base::HasNul(prefix)) return;
  DIR* dir = opendir(folderOf(prefix).c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (!match(entry->d_name)) continue;
    const std::string path = prefix + entry->d_name;
    struct stat st;
    if (lstatPath(path, &st) == 0 && S_ISREG(st.st_mode)) unlinkPath(path);
  }
  closedir(dir);
}

void randomBytes(unsigned char (&bytes)[kTemporaryRandom]) {
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) == ssize_t(sizeof bytes)) return;
  // Without the kernel's randomness, the clock and the process id still
  // differ between runs; O_EXCL catches any clash.
  static unsigned counter = 0;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  mixSeed((unsigned long long)now.tv_nsec ^ ((unsigned long long)getpid() << 32) ^ ++counter, bytes);
}

}  // namespace primitives

bool fileExists(const std::string& path) {
  struct stat st;
  return statPath(path, &st) == 0;
}

DirectoryLock::~DirectoryLock() {
  // Closing the last descriptor of the open directory releases the lock.
  if (held()) close(int(handle_));
}

base::Error DirectoryLock::lock(const std::string& dir) {
  if (held()) return {};
  int fd = -1;
  if (int err = openPath(dir, O_RDONLY | O_DIRECTORY, 0, &fd); err != 0)
    return base::PathError("open", dir, err);
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    close(fd);
    return base::PathError("flock", dir, err);
  }
  handle_ = fd;
  return {};
}

}  // namespace folderbeacon::system
