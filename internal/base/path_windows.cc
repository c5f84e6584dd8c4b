/*
 * Binds the platform's path questions to the Windows rules by plain forwarding.
 */
#include "internal/base/path.h"

namespace folderbeacon::base {

bool IsSeparator(char c) { return IsWindowsSeparator(c); }

bool IsAbsolutePath(std::string_view path) { return IsWindowsAbsolutePath(path); }

}  // namespace folderbeacon::base
