/*
 * Creates a file's missing parent folders, then has replaceFile write it.
 */
#include "link/files.h"

#include "internal/system/files.h"

namespace folderbeacon::link {

base::Error WriteFileWhole(const std::string& path, const std::string& content, system::Access access) {
  const size_t slash = path.rfind('/');
  // "a" gives ".", "/a" gives "/", and "/x/a" gives "/x".
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (base::Error err = system::makeDirAll(dir, system::Access::kEveryone); !err.ok()) return err;
  return system::replaceFile(path, content, access);
}

}  // namespace folderbeacon::link
