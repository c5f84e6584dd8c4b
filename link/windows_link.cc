#include "link/windows_link.h"

#include "internal/base/text.h"
#include "internal/url_parser/url_parser.h"
#include "link/link.h"

namespace folderbeacon::link {

base::Result<WindowsLink> LinkOfWindowsPath(const std::string& path, const system::Network& network) {
  // Only a drive can be mapped; the network client is not asked about a UNC
  // path, which it may look up on the server.
  const bool onDrive = path.size() >= 2 && url_parser::looksLikeWindowsDrive(path.substr(0, 2));
  const std::string unc = onDrive ? network.universalNameOf(path).value_or(path) : path;
  base::Result<std::string> link = MakeWindowsLink(unc);
  if (!link.ok()) {
    // Also as the user wrote it, which is what they look for.
    if (unc != path)
      return {{}, base::Error::New(base::QuotePath(path) + " is " + unc + ": " + link.err.message())};
    return {{}, link.err};
  }
  return {{std::move(link.value), std::string(WindowsLinkName(unc))}, {}};
}

}  // namespace folderbeacon::link
