#include "internal/platform/linux/manager/manager.h"

namespace folderbeacon::platform::linux_manager {
Error Manager::Install(const std::string&) const { return Error::New("not implemented"); }
Error Manager::Uninstall() const { return Error::New("not implemented"); }
}  // namespace folderbeacon::platform::linux_manager
