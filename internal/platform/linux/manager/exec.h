// Finding and running external commands, without a shell.
#pragma once

#include <string>
#include <vector>

#include "internal/base/error.h"

namespace folderbeacon::platform::linux_manager {

/// The executable search: a name holding "/" is tested as it is; otherwise
/// each PATH entry in order ("" is the current directory). The first entry
/// holding an executable (effective ids; never a directory) decides; a match
/// through a relative entry is returned with an error. Errors:
/// exec: "NAME": executable file not found in $PATH
/// exec: "NAME": cannot run executable found relative to current directory
base::Result<std::string> findExecutable(const std::string& name);

/// Runs `name` (searched as above unless it holds "/") with argv[0] = name
/// and `args`, stdin from /dev/null, stdout and stderr into one buffer, and
/// waits. Errors: "exit status N", "signal: DESC[ (core dumped)]", the search
/// errors, or the system's reason when the child cannot be started (an
/// argument holding a NUL byte: "invalid argument").
base::Result<std::string> runCommand(const std::string& name, const std::vector<std::string>& args);

}  // namespace folderbeacon::platform::linux_manager
