// Plain file access for the Linux manager, with the platform's error texts
// ("OP PATH: reason"). A path holding a NUL byte fails with
// "invalid argument", as the system would reject it.
#pragma once

#include <sys/types.h>

#include <string>

#include "internal/base/error.h"

namespace folderbeacon::platform::linux_manager {

/// Creates `path` and each missing ancestor with `mode`; an existing
/// directory is success. Error: "mkdir PATH: reason".
base::Error makeDirAll(const std::string& path, mode_t mode);
/// Writes `content` to `path` in place: created with `mode` if absent, else
/// truncated with its mode and owner kept. Errors: "open|write|close PATH: reason".
base::Error writeFile(const std::string& path, const std::string& content, mode_t mode);
/// The whole content of `path`. Errors: "open|read PATH: reason".
base::Result<std::string> readFile(const std::string& path);
// removeIfExists and fileExists (manager.h) are built on the same primitives
// in files.cc.

}  // namespace folderbeacon::platform::linux_manager
