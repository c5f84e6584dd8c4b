// The path of the running executable.
#pragma once

#include <string>

namespace folderbeacon::base {

/// The absolute, cleaned path of the running executable's file as the system
/// names it (without the mark some systems add once the file is removed), or
/// "" when the system cannot tell.
std::string ExecutablePath();

}  // namespace folderbeacon::base
