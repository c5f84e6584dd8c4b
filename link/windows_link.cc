#include "link/windows_link.h"

#include "internal/base/text.h"
#include "link/link.h"

namespace folderbeacon::link {

base::Result<WindowsLink> LinkOfWindowsPath(const std::string& path, const system::Network& network) {
  const std::string unc = network.universalNameOf(path).value_or(path);
  base::Result<std::string> link = MakeWindowsLink(unc);
  if (!link.ok()) {
    // Also as the user wrote it, which is what they look for.
    if (unc != path) return {{}, base::Error::New(base::Quote(path) + " is " + unc + ": " + link.err.message())};
    return {{}, link.err};
  }
  return {{std::move(link.value), std::string(WindowsLinkName(unc))}, {}};
}

}  // namespace folderbeacon::link
