// The two ways of ending a startup sequence, one for each kind of session,
// each with the client library it loads while it ends one; private to this
// folder.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace folderbeacon::platform::startup_notify {

/// Loads libwayland-client and connects to the Wayland compositor that
/// WAYLAND_DISPLAY names; if it offers gtk_shell1, waits `grace` and then
/// asks it to end the sequence `id`.
base::Error EndOnWayland(std::string_view id, std::chrono::milliseconds grace);

/// Loads libxcb and connects to the X server that DISPLAY names, waits
/// `grace` and then sends the `remove` message for `id` to the root window
/// of its first screen.
base::Error EndOnX11(std::string_view id, std::chrono::milliseconds grace);

/// Why EndOnWayland, or EndOnX11, cannot load its library or a name it uses
/// from it (ClientLibrary::error); none when it can. Loads and closes it.
base::Error WaylandLibraryError();
base::Error X11LibraryError();

}  // namespace folderbeacon::platform::startup_notify
