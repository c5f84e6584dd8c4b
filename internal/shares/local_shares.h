// What this machine says about SMB shares, read from its files: the mounts
// of /proc/self/mountinfo and the administrator's lists
// (folderbeacon/servers in each of the system's configuration folders).
// Files that cannot be read count as empty.
#pragma once

#include <string>
#include <vector>

#include "internal/shares/share_folders.h"

namespace folderbeacon::shares {

/// The absolute entries of an XDG_CONFIG_DIRS value (`value` may be null),
/// in order; {"/etc/xdg"} when it has none.
std::vector<std::string> ConfigDirsOf(const char* value);

struct LocalShares {
  /// The servers of the share mounts, then of the lists, as written.
  std::vector<std::string> servers;
  /// Where shares are here, the first that applies first: the share mounts
  /// (deepest mount point first), the lists' share lines, the lists' server
  /// lines (each kind in the order of `configDirs`).
  std::vector<ShareFolder> folders;
  /// "PATH, line N: "TEXT": REASON" for each list line skipped.
  std::vector<std::string> problems;
};

/// The share mounts of the mountinfo file `mountInfo` ("" for none) and the
/// lists DIR/folderbeacon/servers of `configDirs`.
LocalShares ReadLocalShares(const std::string& mountInfo, const std::vector<std::string>& configDirs);

}  // namespace folderbeacon::shares
