#include <windows.h>

#include "internal/base/executable.h"
#include "internal/base/win32.h"

namespace folderbeacon::base {

std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return "";
    // A name that does not fit is cut and fills the buffer: try a larger one.
    if (n < path.size()) {
      path.resize(n);
      return Narrow(path);
    }
    if (path.size() >= 32768) return "";
    path.resize(path.size() * 2);
  }
}

}  // namespace folderbeacon::base
