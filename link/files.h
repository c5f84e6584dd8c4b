// Writing a file whole: the content goes to a temporary file beside it,
// which then replaces the file in one rename, so a reader sees the old file
// or the new one, never a part.
#pragma once

#include <string>

#include "internal/base/error.h"
#include "internal/system/files.h"

namespace folderbeacon::link {

/// Writes `content` to `path` with `access`, creating missing folders
/// (Access::kEveryone); a symbolic link at `path` is replaced, never
/// written through. Errors: "mkdir|open|write|fsync|close|rename PATH: reason".
base::Error WriteFileWhole(const std::string& path, const std::string& content, system::Access access);

}  // namespace folderbeacon::link
