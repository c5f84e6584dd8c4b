#include <windows.h>

#include "internal/base/win32.h"
#include "internal/flood_limit/store.h"

namespace folderbeacon::flood_limit {

namespace {

// "X:\..." or "\\server\...": not relative to a current folder or drive.
bool isAbsolute(std::wstring_view path) {
  if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) return true;
  return path.starts_with(L"\\\\");
}

}  // namespace

std::string StateDir() {
  wchar_t value[32768];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", value, DWORD(std::size(value)));
  if (n == 0 || n >= std::size(value)) return "";
  std::wstring dir(value, n);
  const DWORD attributes = GetFileAttributesW(dir.c_str());
  if (!isAbsolute(dir) || attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return "";
  }
  if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
  return base::Narrow(dir + L"FolderBeacon");
}

}  // namespace folderbeacon::flood_limit
