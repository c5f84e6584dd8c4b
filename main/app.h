// The entry point's logic: options, executable path, Manager, one mode.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/flood_limit/rule.h"
#include "internal/flood_limit/store.h"
#include "internal/platform/manager.h"

namespace folderbeacon::main {

/// Runs the program on the process arguments and returns its exit status.
int Main(int argc, char** argv);

/// Link mode: shows what `link` names through `manager`, within the limit on
/// links shown in a short time (its clock `now`), and returns the exit
/// status, 0 or 1. Each failure is written to standard error ("parse error:
/// ..." or "launcher error: ...") and told once on the desktop through
/// Notify, the error text as the body; a link held back writes its own line,
/// and only the first of a flood notifies.
int FollowLink(const platform::Manager& manager, const std::string& link,
               const std::function<flood_limit::Nanos()>& now = flood_limit::Now);

/// The run of a program that follows links and does nothing else, such as
/// one that has no console: `args`, the arguments after the program name,
/// are one link, followed as FollowLink does. Anything else (no argument,
/// two, an option, or the error of reading them) is written to standard
/// error and told through Notify, the error first, then `usage`; exit
/// status 2.
int FollowOnly(const platform::Manager& manager, const base::Result<std::vector<std::string>>& args,
               std::string_view usage, const std::function<flood_limit::Nanos()>& now = flood_limit::Now);

}  // namespace folderbeacon::main
