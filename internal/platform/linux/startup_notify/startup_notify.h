// Ending a launcher's startup sequence: the busy cursor (X11) or the pending
// launch (GNOME Shell) that the desktop keeps for a program it started until
// that program's window shows up, or until a timeout of 15 s or more.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace folderbeacon::platform::startup_notify {

/// The startup-notification message that ends the sequence `id`:
/// `remove: ID="…"` with `"` and `\` escaped, and its terminating NUL.
std::string RemoveMessage(std::string_view id);

/// `message` cut into the 20-byte pieces of X11 client messages, the last
/// padded with NULs.
std::vector<std::string> ClientMessagePieces(std::string_view message);

/// Ends the startup sequence `id` after waiting `grace`, so that a program
/// that uses the id itself (to raise its window) does so first. In a Wayland
/// session (`waylandDisplay` set and not empty) through the compositor's
/// gtk_shell1 (GNOME Shell), with no wait where the compositor has none; else,
/// with `x11Display` set, by the X11 `remove` message to the root window.
/// The session's client library (libwayland-client, libxcb) is loaded only
/// then, and closed again.
/// Errors: the library cannot be loaded ("cannot load SONAME (package
/// PACKAGE): REASON"), the display cannot be reached. A sequence that already
/// ended, or a desktop without a way to end one, is not an error.
base::Error EndSequence(std::string_view id, const char* waylandDisplay, const char* x11Display,
                        std::chrono::milliseconds grace);

/// Why EndSequence would fail to load a client library it may need, one
/// message for each of the two that cannot be loaded now, as its error says
/// it; none when both load. Loads and closes them.
std::vector<std::string> LibraryProblems();

}  // namespace folderbeacon::platform::startup_notify
