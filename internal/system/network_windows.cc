// The real network client: the WNet calls of mpr.dll, UTF-16 at each call.
#include <windows.h>
#include <winnetwk.h>

#include <vector>

#include "internal/base/win32.h"
#include "internal/system/network.h"

namespace folderbeacon::system {

namespace {

std::optional<std::string> connectionOfDrive(const std::string& drive) {
  const std::optional<std::wstring> wide = base::Widen(drive);
  if (!wide) return std::nullopt;
  std::wstring remote(MAX_PATH, L'\0');
  for (;;) {
    // Set afresh each round, because the call overwrites it with the length it needs when the
    // buffer is too small.
    DWORD size = DWORD(remote.size());
    const DWORD status = WNetGetConnectionW(wide->c_str(), remote.data(), &size);
    if (status == ERROR_MORE_DATA) {
      remote.resize(size);
      continue;
    }
    // A remembered mapping that is not connected now still names its share.
    if (status != NO_ERROR && status != ERROR_CONNECTION_UNAVAIL) return std::nullopt;
    // The string still has the length of the whole buffer; cut it at the first NUL, or the padding
    // would become part of the share's name.
    remote.resize(wcsnlen(remote.c_str(), remote.size()));
    if (remote.empty()) return std::nullopt;
    return base::Narrow(remote);
  }
}

std::optional<std::string> universalNameOfPath(const std::string& path) {
  const std::optional<std::wstring> wide = base::Widen(path);
  if (!wide) return std::nullopt;
  // The call puts the structure and the text it points to into this one buffer, so it needs room
  // for both. Its size counts bytes, while WNetGetConnectionW above counts characters.
  std::vector<unsigned char> buffer(sizeof(UNIVERSAL_NAME_INFOW) + MAX_PATH * sizeof(wchar_t));
  for (;;) {
    DWORD size = DWORD(buffer.size());
    const DWORD status =
        WNetGetUniversalNameW(wide->c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
    if (status == ERROR_MORE_DATA) {
      buffer.resize(size);
      continue;
    }
    if (status != NO_ERROR) return std::nullopt;
    const auto* info = reinterpret_cast<const UNIVERSAL_NAME_INFOW*>(buffer.data());
    if (info->lpUniversalName == nullptr || info->lpUniversalName[0] == L'\0') return std::nullopt;
    // The name points into `buffer`, so it has to be converted before the buffer goes away.
    return base::Narrow(info->lpUniversalName);
  }
}

}  // namespace

Network RealNetwork() { return Network{connectionOfDrive, universalNameOfPath}; }

}  // namespace folderbeacon::system
