// The two ways of ending a startup sequence, one for each kind of session;
// private to this folder.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace folderbeacon::platform::startup_notify {

/// Connects to the Wayland compositor that WAYLAND_DISPLAY names and, if it
/// offers gtk_shell1, waits `grace` and then asks it to end the sequence `id`.
base::Error EndOnWayland(std::string_view id, std::chrono::milliseconds grace);

/// Connects to the X server that DISPLAY names, waits `grace` and then sends
/// the `remove` message for `id` to the root window of its first screen.
base::Error EndOnX11(std::string_view id, std::chrono::milliseconds grace);

}  // namespace folderbeacon::platform::startup_notify
