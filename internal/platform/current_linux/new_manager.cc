// The Linux build's choice of Manager.
#include "internal/platform/linux/manager/manager.h"
#include "internal/platform/manager.h"

namespace folderbeacon::platform {

std::unique_ptr<Manager> NewManager() {
  return std::make_unique<linux_manager::Manager>(linux_manager::New());
}

url_parser::Platform LinkPlatform() { return url_parser::Platform::kPosix; }

}  // namespace folderbeacon::platform
