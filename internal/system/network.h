// What the Windows network client records of the shares this user uses:
// the drives mapped to shares, and the UNC name of a path on one. Each
// operation is a field, so that tests swap them. Both read the client's own
// table of connections and contact no server. Windows only.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace folderbeacon::system {

struct Network {
  /// The share "\\SERVER\SHARE" that `drive` ("P:") is mapped to, also
  /// while a remembered mapping is not connected (WNetGetConnectionW);
  /// nothing for a drive that is not mapped.
  std::function<std::optional<std::string>(const std::string& drive)> connectionOf;
  /// The UNC path "\\SERVER\SHARE\REST" of `path`, a full path on a mapped
  /// drive (WNetGetUniversalNameW); nothing for any other path.
  std::function<std::optional<std::string>(const std::string& path)> universalNameOf;
};

/// The network client of this machine.
Network RealNetwork();

}  // namespace folderbeacon::system
