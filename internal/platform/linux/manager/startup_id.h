// The startup id of this launch: the token that the program which started us
// gave for the window we are about to have shown, handed on to the file
// manager so that its window may come to the front.
#pragma once

#include <string>
#include <string_view>

namespace folderbeacon::platform::linux_manager {

/// The startup id to hand on, from the values of XDG_ACTIVATION_TOKEN and
/// DESKTOP_STARTUP_ID (null when unset). The first that is set and not empty
/// decides; "" when neither is, or when the one that decides is not usable.
std::string launchStartupID(const char* activationToken, const char* desktopStartupID);

/// True for an id worth handing on: 1 to 1024 printable ASCII characters,
/// and no X11 id whose time is 0 (its last "_TIME" followed by a number that
/// reads as 0), which window managers take as "do not focus".
bool usableStartupID(std::string_view id);

}  // namespace folderbeacon::platform::linux_manager
