#include "link/files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal/base/sys_error.h"
#include "internal/platform/linux/manager/files.h"

namespace folderbeacon::link {

base::Error WriteFileWhole(const std::string& path, const std::string& content, mode_t mode) {
  if (base::HasNul(path)) return base::PathError("open", path, EINVAL);
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (base::Error err = platform::linux_manager::makeDirAll(dir, 0755); !err.ok()) return err;

  std::string temp = path + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return base::PathError("open", temp, errno);
  auto fail = [&](std::string_view op, int errnum) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    return base::PathError(op, op == "rename" ? path : temp, errnum);
  };
  for (size_t done = 0; done < content.size();) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("write", errno);
    done += size_t(n);
  }
  if (fchmod(fd, mode) != 0) return fail("chmod", errno);
  int closed = close(fd);
  fd = -1;
  if (closed != 0) return fail("close", errno);
  if (rename(temp.c_str(), path.c_str()) != 0) return fail("rename", errno);
  return base::Error();
}

}  // namespace folderbeacon::link
