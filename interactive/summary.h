// The printed form of a Status record, shared by check mode and the console.
#pragma once

#include <cstdio>
#include <string>

#include "internal/base/error.h"
#include "internal/platform/manager.h"

namespace folderbeacon::interactive {

/// Writes the status summary of `status` to `out`; write errors are ignored.
void writeStatusSummary(std::FILE* out, const platform::status::Status& status);

/// After a successful install or uninstall: one line on where links go now
/// that there is (or is no longer) a per-user handler beside the system-wide
/// one. Writes nothing without a system-wide handler or when the status
/// cannot be read.
void writeSystemHandlerRemark(std::FILE* out, const platform::Manager& manager,
                              const std::string& executablePath);

/// Asks `manager` for the status of `executablePath` and writes its summary
/// to `out`; on failure returns the error and writes nothing.
base::Error renderCurrentStatus(std::FILE* out, const platform::Manager& manager,
                                const std::string& executablePath);

}  // namespace folderbeacon::interactive
