// The interactive console: install, uninstall, status, help and quit, one
// command per line on `in`, answers on `out`.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "internal/platform/manager.h"

namespace folderbeacon::interactive {

/// What the console tells about the program, handed in by its caller.
struct ProgramTexts {
  std::string_view version;            // shown in the banner
  void (*writeUsage)(std::FILE* out);  // writes the usage text for `help`
};

/// Runs the console until quit or end of input (no error), a read error or a
/// line over 65,535 bytes (that error), or a failed status inquiry (its error).
base::Error runInteractive(std::FILE* in, std::FILE* out, const platform::Manager& manager,
                           const std::string& executablePath, const ProgramTexts& program);

/// The canonical command word for `line` ("install", "uninstall", "status",
/// "help", "quit") once trimmed and lower-cased, or "" when it is none.
std::string parseInteractiveCommand(std::string_view line);

/// Writes the line that lists the commands.
void printInteractiveCommands(std::FILE* out);

}  // namespace folderbeacon::interactive
