// The entry point of folderbeaconw.exe, the program that the scheme key
// runs with a link: a GUI-subsystem program, so that Windows gives it no
// console window. It follows the link in its own process; folderbeacon.exe,
// the console program beside it, installs, uninstalls and checks.
#include <windows.h>

#include <memory>
#include <string_view>

#include "internal/platform/manager.h"
#include "main/app.h"
#include "main/command_line_windows.h"

namespace {

constexpr std::string_view kUsage =
    "folderbeaconw.exe follows folderbeacon: links. To install, uninstall or check the handler, run "
    "folderbeacon.exe --install, --uninstall or --check in a command prompt.";

}  // namespace

int wmain(int, wchar_t**) {
  const std::unique_ptr<folderbeacon::platform::Manager> manager = folderbeacon::platform::NewManager();
  // The whole command line, as folderbeacon.exe reads it (see
  // command_line_windows.h).
  return folderbeacon::main::FollowOnly(*manager, folderbeacon::main::ArgumentsOf(GetCommandLineW()), kUsage);
}
