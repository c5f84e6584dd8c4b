// Links from paths on Windows: a path on a drive mapped to a share names
// the share, so that the link works for every colleague; any other path is
// linked as it is. Windows only.
#pragma once

#include <string>

#include "internal/base/error.h"
#include "internal/system/network.h"

namespace folderbeacon::link {

/// A link and the name it shows.
struct WindowsLink {
  std::string link;
  std::string name;
};

/// The link for the full path `path` (base::FullPathName): on a mapped
/// drive, MakeWindowsLink of its UNC path (network.universalNameOf, asked
/// only about a path on a drive), else of `path` itself. Errors as MakeWindowsLink's, naming `path`.
base::Result<WindowsLink> LinkOfWindowsPath(const std::string& path, const system::Network& network);

}  // namespace folderbeacon::link
