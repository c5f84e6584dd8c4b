/*
 * Tries the known clipboard tools one after another, feeding each the text on its input, until one
 * succeeds. A tool is passed over when its session variable is empty or it is not on PATH, and how
 * far the search got decides which error comes back. The environment, the lookup and the runs are
 * reached through the functions in Clipboard, so tests can replace them.
 */
#include "link/clipboard.h"

#include <cstdlib>

#include "internal/base/text.h"
#include "internal/system/exec.h"

namespace folderbeacon::link {

namespace {

// One clipboard tool: the session variable it needs, its name and the
// arguments that make it read the clipboard's new content from its input.
struct Tool {
  std::string_view session;
  std::string name;
  std::vector<std::string> args;
};

// The order is the preference: with both variables set, wl-copy is tried before the X11 tools.
const std::vector<Tool>& tools() {
  static const std::vector<Tool> kTools = {
      {"WAYLAND_DISPLAY", "wl-copy", {}},
      {"DISPLAY", "xclip", {"-selection", "clipboard", "-in"}},
      {"DISPLAY", "xsel", {"--clipboard", "--input"}},
  };
  return kTools;
}

}  // namespace

Clipboard SystemClipboard() {
  return {
      system::findExecutable,
      system::runCommandWithInput,
      [](const std::string& name) {
        const char* value = std::getenv(name.c_str());
        // A std::string must not be built from a null pointer, so an unset variable becomes empty.
        return std::string(value == nullptr ? "" : value);
      },
  };
}

base::Error CopyToClipboard(const Clipboard& clipboard, std::string_view text) {
  bool session = false, found = false;
  std::vector<std::string> failures;
  for (const Tool& tool : tools()) {
    if (clipboard.getenv(std::string(tool.session)).empty()) continue;
    session = true;
    if (!clipboard.lookPath(tool.name).ok()) continue;
    found = true;
    base::Result<std::string> ran = clipboard.run(tool.name, tool.args, text);
    // Failures of earlier tools are dropped once a later one succeeds.
    if (ran.ok()) return base::Error();
    std::string message = tool.name + ": " + ran.err.message();
    if (std::string_view output = base::TrimSpace(ran.value); !output.empty()) {
      message += ": ";
      message += output;
    }
    failures.push_back(std::move(message));
  }
  if (!session) return base::Error::New("no graphical session: neither WAYLAND_DISPLAY nor DISPLAY is set");
  if (!found) {
    return base::Error::New("no clipboard tool found: install wl-clipboard (Wayland) or xclip or xsel (X11)");
  }
  return base::JoinedError(failures);
}

}  // namespace folderbeacon::link
