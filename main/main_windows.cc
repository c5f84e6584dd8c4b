// The Windows entry point: the arguments from the whole command line as
// UTF-8, then the same program as on every platform.
#include <windows.h>

#include <string>
#include <vector>

#include "internal/base/output.h"
#include "main/app.h"
#include "main/command_line_windows.h"
#include "main/usage.h"

int wmain(int, wchar_t**) {
  // The C runtime's argv is not used: it cuts a link that holds a double
  // quote into pieces and joins them (see command_line_windows.h).
  const folderbeacon::base::Result<std::vector<std::string>> args =
      folderbeacon::main::ArgumentsOf(GetCommandLineW());
  if (!args.ok()) {
    // As a command-line error: the message, then the usage text.
    folderbeacon::base::Write(stderr, args.err.message());
    folderbeacon::base::Write(stderr, "\n");
    folderbeacon::main::writeUsage(stdout);
    return 2;
  }
  std::string program = "folderbeacon";
  std::vector<char*> argv{program.data()};
  std::vector<std::string> texts = args.value;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  return folderbeacon::main::Main(int(argv.size() - 1), argv.data());
}
