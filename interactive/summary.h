// The printed form of a Status record, shared by check mode and the console.
#pragma once

#include <cstdio>
#include <string>

#include "internal/base/error.h"
#include "internal/platform/manager.h"

namespace folderbeacon::interactive {

/// Writes the status summary of `status` to `out`; write errors are ignored.
void writeStatusSummary(std::FILE* out, const platform::status::Status& status);

/// Asks `manager` for the status of `executablePath` and writes its summary
/// to `out`; on failure returns the error and writes nothing.
base::Error renderCurrentStatus(std::FILE* out, const platform::Manager& manager,
                                const std::string& executablePath);

}  // namespace folderbeacon::interactive
