// Putting text on the desktop's clipboard through the command-line tools of
// the running session: wl-copy (Wayland, WAYLAND_DISPLAY set), else xclip or
// xsel (X11, DISPLAY set), tried in that order; the first that succeeds ends
// the search.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace folderbeacon::link {

/// Finds a tool on PATH (the executable search of the Linux manager).
using lookPathFunc = std::function<base::Result<std::string>(const std::string& name)>;
/// Runs a tool with `input` on its standard input; the value is its output.
using inputRunner = std::function<base::Result<std::string>(
    const std::string& name, const std::vector<std::string>& args, std::string_view input)>;
/// Reads an environment variable; "" when unset.
using getenvFunc = std::function<std::string(const std::string& name)>;

struct Clipboard {
  lookPathFunc lookPath;
  inputRunner run;
  getenvFunc getenv;
};

/// The real tools and environment.
Clipboard SystemClipboard();

/// Puts `text` on the clipboard. Errors:
/// "no graphical session: neither WAYLAND_DISPLAY nor DISPLAY is set"
/// "no clipboard tool found: install wl-clipboard (Wayland) or xclip or xsel (X11)"
/// or, when tools were found and all failed, "NAME: ERROR[: OUTPUT]" for
/// each, joined with "; ".
base::Error CopyToClipboard(const Clipboard& clipboard, std::string_view text);

}  // namespace folderbeacon::link
