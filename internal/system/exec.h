// Finding and running external commands, without a shell: the clipboard
// tools and desktop commands of the Linux build. The Windows build runs no
// command and has no runner.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace folderbeacon::system {

using base::Error;
using base::Result;

/// The executable search: a name holding "/" is tested as it is; otherwise
/// each PATH entry in order ("" is the current directory; an unset or empty
/// PATH has no entries). The first entry holding an executable (effective
/// ids; never a directory) decides; a match through a relative entry is
/// returned with an error. Errors:
/// exec: "NAME": executable file not found in $PATH
/// exec: "NAME": cannot run executable found relative to current directory
/// For a name holding "/" that cannot be run:
/// exec: "NAME": stat NAME: REASON   (missing, or not reachable)
/// exec: "NAME": is a directory
/// exec: "NAME": permission denied    (no execute permission)
/// A name holding a NUL byte: exec: "NAME": invalid argument
/// NAME inside the quotes is escaped as by base::Quote.
base::Result<std::string> findExecutable(const std::string& name);

/// Runs `name` (searched as above unless it holds "/") with argv[0] = name
/// and `args`, stdin from /dev/null, stdout and stderr into one buffer in the
/// order written, and waits for it; no shell, no time limit. Only the child
/// itself is waited for: what it leaves running in the background may keep
/// its output streams without holding the caller up. The value is what was
/// written until the child ended, kept on failure too. Errors:
/// exit status N
/// signal: DESC                       (DESC as base::SignalText)
/// signal: DESC (core dumped)
/// the search errors above, unchanged (nothing is started)
/// exec: "NAME": invalid argument     (NAME or an argument holds a NUL byte;
///                                     nothing is looked up or started)
/// fork/exec PATH: REASON             (the child could not be started; PATH
///                                     is the program as found, REASON the
///                                     system's, e.g. "permission denied")
base::Result<std::string> runCommand(const std::string& name, const std::vector<std::string>& args);

/// As runCommand, but standard input reads `input` (a clipboard tool's new
/// content). Further error: "write command input: REASON".
base::Result<std::string> runCommandWithInput(const std::string& name, const std::vector<std::string>& args,
                                              std::string_view input);

}  // namespace folderbeacon::system
