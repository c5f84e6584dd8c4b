#include "internal/platform/linux/manager/manager.h"

namespace folderbeacon::platform::linux_manager {
Error Manager::OpenTarget(const std::string&) const { return Error::New("not implemented"); }
}  // namespace folderbeacon::platform::linux_manager
