#include "internal/system/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "internal/base/sys_error.h"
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

int mkdirPath(const std::string& path, mode_t mode) {
  if (base::HasNul(path)) return EINVAL;
  while (mkdir(path.c_str(), mode) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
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

// Writes all of `data`; 0 or the errno of the failing write. A write that
// makes no progress without an error ends the loop with -1.
int writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return -1;
    done += size_t(n);
  }
  return 0;
}

// Deletes a file, or an empty directory of that name. When both unlink and
// rmdir fail, rmdir's reason is the true one unless it says ENOTDIR (the path
// is not a directory, so unlink's reason stands).
int removePath(const std::string& path) {
  int unlinkErr = unlinkPath(path);
  if (unlinkErr == 0) return 0;
  int rmdirErr = rmdirPath(path);
  if (rmdirErr == 0) return 0;
  return rmdirErr != ENOTDIR ? rmdirErr : unlinkErr;
}

int renamePath(const std::string& from, const std::string& to) {
  if (base::HasNul(from) || base::HasNul(to)) return EINVAL;
  while (rename(from.c_str(), to.c_str()) != 0) {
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

void syncDirectory(const std::string& dir) {
  int fd = -1;
  if (openPath(dir, O_RDONLY | O_DIRECTORY, 0, &fd) != 0) return;
  syncFile(fd);
  close(fd);
}

// A path cut at its last "/": the directory (the prefix without the slash,
// "/" for the root, "." when there is no slash), the prefix and the name.
struct PathParts {
  std::string dir;
  std::string prefix;
  std::string name;
};

PathParts splitPath(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", "", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string temporaryName(const std::string& path) {
  unsigned char bytes[kTemporaryRandom];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
    // Without the kernel's randomness, the clock and the process id still
    // differ between runs; O_EXCL catches any clash.
    static unsigned counter = 0;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    mixSeed((unsigned long long)now.tv_nsec ^ ((unsigned long long)getpid() << 32) ^ ++counter, bytes);
  }
  const PathParts parts = splitPath(path);
  return temporaryNameFrom(parts.prefix, parts.name, bytes);
}

constexpr int kTemporaryAttempts = 100;

// Our own files are a few kilobytes at most; anything larger is not ours.
constexpr size_t kOwnedFileLimit = size_t(1) << 20;

// Reads the regular file open at `fd` up to `limit` bytes and one more.
// 0 or the errno of the failing read.
int readUpTo(int fd, size_t limit, std::string* content) {
  char buf[65536];
  while (content->size() <= limit) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    content->append(buf, size_t(n));
  }
  return 0;
}

}  // namespace

base::Error makeDirAll(const std::string& path, mode_t mode) {
  struct stat st;
  if (statPath(path, &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return base::PathError("mkdir", path, ENOTDIR);
  }

  // Make the parent first, then this directory.
  size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  size_t start = end;
  while (start > 0 && path[start - 1] != '/') --start;
  if (start > 1) {
    std::string parent = path.substr(0, start - 1);
    base::Error err = makeDirAll(parent, mode);
    if (!err.ok()) return err;
  }

  int err = mkdirPath(path, mode);
  if (err != 0) {
    // A name such as "a/." fails to be made but may name a directory now.
    if (lstatPath(path, &st) == 0 && S_ISDIR(st.st_mode)) return {};
    return base::PathError("mkdir", path, err);
  }
  return {};
}

base::Error replaceFile(const std::string& path, const std::string& content, mode_t mode, bool durable) {
  if (base::HasNul(path)) return base::PathError("open", path, EINVAL);
  // What stands at `path` is judged as writing it in place would judge it:
  // a directory, or a file the user may not write, stays as it is. A
  // symbolic link is replaced whatever it names.
  struct stat st;
  if (lstatPath(path, &st) == 0) {
    if (S_ISDIR(st.st_mode)) return base::PathError("open", path, EISDIR);
    if (!S_ISLNK(st.st_mode) && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      return base::PathError("open", path, errno);
    }
  }
  // O_EXCL makes the new file ours alone: a name that exists already, a
  // symbolic link included, is never opened but another name is drawn.
  std::string temporary;
  int fd = -1;
  for (int attempt = 1;; ++attempt) {
    temporary = temporaryName(path);
    int err = openPath(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode, &fd);
    if (err == 0) break;
    if (err != EEXIST || attempt == kTemporaryAttempts) return base::PathError("open", path, err);
  }

  base::Error result;
  if (int err = writeAll(fd, content); err > 0) {
    result = base::PathError("write", path, err);
  } else if (err < 0) {
    result = base::Error::New("write " + path + ": unexpected EOF");
  } else if (int syncErr = durable ? syncFile(fd) : 0; syncErr != 0) {
    result = base::PathError("fsync", path, syncErr);
  }
  // Linux releases the descriptor even when close reports an error, so it is
  // never retried.
  if (close(fd) != 0 && result.ok()) result = base::PathError("close", path, errno);
  if (result.ok()) {
    if (int err = renamePath(temporary, path); err != 0) result = base::PathError("rename", path, err);
  }
  if (!result.ok()) {
    unlinkPath(temporary);
    return result;
  }
  // The new file is in place; making the rename itself durable is a bonus,
  // and some file systems refuse to sync a directory, so a failure here does
  // not undo a replacement that happened.
  if (durable) syncDirectory(splitPath(path).dir);
  return {};
}

void removeLeftoverTemporaries(const std::string& path) {
  if (base::HasNul(path)) return;
  const PathParts parts = splitPath(path);
  DIR* dir = opendir(parts.dir.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (!isTemporaryNameOf(entry->d_name, parts.name)) continue;
    const std::string leftover = parts.prefix + entry->d_name;
    struct stat st;
    if (lstatPath(leftover, &st) == 0 && S_ISREG(st.st_mode)) unlinkPath(leftover);
  }
  closedir(dir);
}

base::Result<std::string> readFile(const std::string& path) {
  int fd = -1;
  if (int err = openPath(path, O_RDONLY, 0, &fd); err != 0) {
    return {"", base::PathError("open", path, err)};
  }
  base::Result<std::string> result;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.err = base::PathError("read", path, errno);
      break;
    }
    if (n == 0) break;
    result.value.append(buf, size_t(n));
  }
  close(fd);
  return result;
}

Error removeIfExists(const std::string& path) {
  int err = removePath(path);
  if (err == 0 || err == ENOENT) return {};
  return base::PathError("remove", path, err);
}

Error removeIfOurs(const std::string& path, const std::function<bool(std::string_view)>& isOurs,
                   const Error& notOurs) {
  struct stat st;
  if (int err = lstatPath(path, &st); err != 0) {
    return err == ENOENT ? Error() : base::PathError("remove", path, err);
  }
  if (S_ISDIR(st.st_mode)) return removeIfExists(path);
  // Only a regular file is opened: opening a device or a FIFO can block or
  // act. The descriptor is checked again, should the file change meanwhile.
  if (statPath(path, &st) != 0 || !S_ISREG(st.st_mode)) return notOurs;
  int fd = -1;
  if (int err = openPath(path, O_RDONLY | O_NONBLOCK, 0, &fd); err != 0) {
    return err == ENOENT ? notOurs : base::PathError("open", path, err);
  }
  std::string content;
  int readErr = fstat(fd, &st) != 0 ? errno : 0;
  if (readErr == 0 && S_ISREG(st.st_mode)) readErr = readUpTo(fd, kOwnedFileLimit, &content);
  close(fd);
  if (readErr != 0) return base::PathError("read", path, readErr);
  if (!S_ISREG(st.st_mode) || content.size() > kOwnedFileLimit || !isOurs(content)) return notOurs;
  return removeIfExists(path);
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

bool fileExists(const std::string& path) {
  struct stat st;
  return statPath(path, &st) == 0;
}

}  // namespace folderbeacon::system
