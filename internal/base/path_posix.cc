/*
 * Answers the platform's path questions by the forward slash alone.
 */
#include "internal/base/path.h"

namespace folderbeacon::base {

bool IsSeparator(char c) { return c == '/'; }

bool IsAbsolutePath(std::string_view path) { return path.starts_with('/'); }

}  // namespace folderbeacon::base
