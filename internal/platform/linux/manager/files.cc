#include "internal/platform/linux/manager/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal/base/sys_error.h"
#include "internal/platform/linux/manager/manager.h"

namespace folderbeacon::platform::linux_manager {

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

base::Error writeFile(const std::string& path, const std::string& content, mode_t mode) {
  int fd = -1;
  if (int err = openPath(path, O_WRONLY | O_CREAT | O_TRUNC, mode, &fd); err != 0) {
    return base::PathError("open", path, err);
  }
  base::Error result;
  if (int err = writeAll(fd, content); err > 0) {
    result = base::PathError("write", path, err);
  } else if (err < 0) {
    result = base::Error::New("write " + path + ": unexpected EOF");
  }
  // Linux releases the descriptor even when close reports an error, so it is
  // never retried.
  if (close(fd) != 0 && result.ok()) result = base::PathError("close", path, errno);
  return result;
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

bool fileExists(const std::string& path) {
  struct stat st;
  return statPath(path, &st) == 0;
}

}  // namespace folderbeacon::platform::linux_manager
