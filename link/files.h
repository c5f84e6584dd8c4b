// Writing a file whole: the content goes to a temporary file beside it,
// which then replaces the file in one rename, so a reader sees the old file
// or the new one, never a part.
#pragma once

#include <sys/types.h>

#include <string>

#include "internal/base/error.h"

namespace folderbeacon::link {

/// Writes `content` to `path` with `mode` (reduced by the umask), creating
/// missing folders (0755); a symbolic link at `path` is replaced, never
/// written through. Errors: "mkdir|open|write|fsync|close|rename PATH: reason".
base::Error WriteFileWhole(const std::string& path, const std::string& content, mode_t mode);

}  // namespace folderbeacon::link
