// The path of the running executable.
#pragma once

#include <string>

namespace folderbeacon::base {

/// The absolute, cleaned path of the running executable (the target of
/// /proc/self/exe, without a trailing " (deleted)"; on Windows the module's
/// file name), or "" when the system cannot tell.
std::string ExecutablePath();

}  // namespace folderbeacon::base
