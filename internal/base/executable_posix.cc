#include <limits.h>
#include <unistd.h>

#include <string_view>

#include "internal/base/executable.h"
#include "internal/base/path.h"

namespace folderbeacon::base {

std::string ExecutablePath() {
  std::string path(PATH_MAX, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return "";
    if (size_t(n) < path.size()) {
      path.resize(size_t(n));
      break;
    }
    path.resize(path.size() * 2);
  }
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  if (path.empty()) return "";
  if (path[0] != '/') {
    std::string cwd(PATH_MAX, '\0');
    if (getcwd(cwd.data(), cwd.size()) != nullptr) {
      cwd.resize(cwd.find('\0'));
      path = cwd + "/" + path;
    }
  }
  return CleanPath(path);
}

}  // namespace folderbeacon::base
