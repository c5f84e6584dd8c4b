// The Windows build's choice of Manager.
#include "internal/platform/manager.h"
#include "internal/platform/windows/manager/manager.h"

namespace folderbeacon::platform {

std::unique_ptr<Manager> NewManager() {
  return std::make_unique<windows_manager::Manager>(windows_manager::New());
}

url_parser::Platform LinkPlatform() { return url_parser::Platform::kWindows; }

}  // namespace folderbeacon::platform
