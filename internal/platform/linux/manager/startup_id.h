// The startup id of this launch: the token that the program which started us
// gave for the window we are about to have shown, handed on to the file
// manager so that its window may come to the front.
#pragma once

#include <string>

namespace folderbeacon::platform::linux_manager {

/// The startup id to hand on, from the values of XDG_ACTIVATION_TOKEN,
/// DESKTOP_STARTUP_ID and WAYLAND_DISPLAY (null when unset). The first of the
/// two ids that is set and not empty decides; "" when neither is, or when the
/// one that decides is not worth handing on: more than 1024 bytes, a byte that
/// is not printable ASCII, or, outside a Wayland session (WAYLAND_DISPLAY unset
/// or empty), an X11 id whose time is 0 (its last "_TIME" followed by a number
/// that reads as 0), which window managers take as "do not focus". In a
/// Wayland session such an id is a compositor's activation token (mutter's
/// end in "_TIME0") and is handed on unchanged.
std::string launchStartupID(const char* activationToken, const char* desktopStartupID,
                            const char* waylandDisplay);

}  // namespace folderbeacon::platform::linux_manager
