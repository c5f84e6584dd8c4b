#include "internal/platform/linux/manager/startup_id.h"

#include <errno.h>
#include <stdlib.h>

#include <string_view>

namespace folderbeacon::platform::linux_manager {

namespace {

// Long enough for any launcher's id (an X11 id names program, host and time;
// an xdg-activation token is a few dozen characters); a value beyond it is
// not an id.
constexpr size_t kMaxStartupID = 1024;

// Window managers and toolkits read the time after the last "_TIME" with
// strtoul(..., 0), so "_TIME0", "_TIME00" and "_TIME0x0" all mean 0; read it
// the same way.
bool hasZeroTime(std::string_view id) {
  const size_t at = id.rfind("_TIME");
  if (at == std::string_view::npos) return false;
  const std::string digits(id.substr(at + 5));
  char* end = nullptr;
  errno = 0;
  const unsigned long time = strtoul(digits.c_str(), &end, 0);
  return end != digits.c_str() && errno == 0 && time == 0;
}

// Only an X11 window manager reads the time of an id; on Wayland the whole
// id is an opaque token, and mutter makes its own tokens end in "_TIME0".
bool usableStartupID(std::string_view id, bool waylandSession) {
  if (id.size() > kMaxStartupID) return false;
  for (char c : id) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return waylandSession || !hasZeroTime(id);
}

}  // namespace

std::string launchStartupID(const char* activationToken, const char* desktopStartupID,
                            const char* waylandDisplay) {
  const bool waylandSession = waylandDisplay != nullptr && waylandDisplay[0] != '\0';
  const char* chosen = nullptr;
  for (const char* value : {activationToken, desktopStartupID}) {
    if (value != nullptr && value[0] != '\0') {
      chosen = value;
      break;
    }
  }
  if (chosen == nullptr || !usableStartupID(chosen, waylandSession)) return "";
  return chosen;
}

}  // namespace folderbeacon::platform::linux_manager
