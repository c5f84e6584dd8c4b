#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal/base/path.h"
#include "internal/flood_limit/store.h"

namespace folderbeacon::flood_limit {

std::string StateDir() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return "";
  // Another user who may write the folder could hold every link back by
  // writing a state of their own.
  struct stat st;
  if (stat(runtime, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 022) != 0) {
    return "";
  }
  return base::JoinPath({runtime, "folderbeacon"});
}

}  // namespace folderbeacon::flood_limit
