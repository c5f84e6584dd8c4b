/*
 * Checks that LOCALAPPDATA names an existing absolute folder and returns the path below it, which
 * Admit creates when missing.
 */
#include <windows.h>

#include "internal/base/path.h"
#include "internal/base/win32.h"
#include "internal/flood_limit/store.h"

namespace folderbeacon::flood_limit {

std::string StateDir() {
  wchar_t value[32768];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", value, DWORD(std::size(value)));
  // Zero means unset or empty; a value too long gives the size it needs, 32768 or more.
  if (n == 0 || n >= std::size(value)) return "";
  std::wstring dir(value, n);
  const DWORD attributes = GetFileAttributesW(dir.c_str());
  if (!base::IsAbsolutePath(base::Narrow(dir)) || attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return "";
  }
  if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
  return base::Narrow(dir + L"FolderBeacon");
}

}  // namespace folderbeacon::flood_limit
