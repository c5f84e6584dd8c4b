#include "interactive/console.h"

#include <cerrno>

#include "interactive/summary.h"
#include "internal/base/output.h"
#include "internal/base/sys_error.h"
#include "internal/base/text.h"
#include "main/usage.h"

namespace folderbeacon::interactive {

namespace {

// A line with its newline must fit into 64 KiB.
constexpr size_t kMaxLine = 65535;

enum class ReadOutcome { kLine, kEnd, kError };

// Reads one line without its newline (and without one carriage return
// before it). A last line without a newline still counts.
ReadOutcome readLine(std::FILE* in, std::string& line, base::Error& err) {
  line.clear();
  for (;;) {
    int c = std::getc(in);
    if (c == EOF) {
      if (std::ferror(in)) {
        err = base::Error::New("read standard input: " + base::ErrnoText(errno));
        return ReadOutcome::kError;
      }
      if (line.empty()) return ReadOutcome::kEnd;
      break;
    }
    if (c == '\n') break;
    if (line.size() == kMaxLine) {
      err = base::Error::New("input line too long: a line may hold at most 65535 bytes");
      return ReadOutcome::kError;
    }
    line += char(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return ReadOutcome::kLine;
}

void writeHelp(std::FILE* out) {
  main::writeUsage(out);
  printInteractiveCommands(out);
  base::Write(out,
              "Hints:\n"
              "  Use `status` only when you want to inspect installation and OS support.\n"
              "  Use `install` or `uninstall` for quick management actions.\n");
}

}  // namespace

void printInteractiveCommands(std::FILE* out) {
  base::Write(out, "\nCommands: install (i), uninstall (u), status (s), help (h), quit (q)\n");
}

std::string parseInteractiveCommand(std::string_view line) {
  const std::string word = base::ToLower(base::TrimSpace(line));
  if (word == "install" || word == "i") return "install";
  if (word == "uninstall" || word == "u") return "uninstall";
  if (word == "status" || word == "s") return "status";
  if (word == "help" || word == "h") return "help";
  if (word == "quit" || word == "q" || word == "exit") return "quit";
  return "";
}

base::Error runInteractive(std::FILE* in, std::FILE* out, const platform::Manager& manager,
                           const std::string& executablePath) {
  base::Write(out, "FolderBeacon Interactive Manager\n");
  base::Write(out, "Version: ");
  base::Write(out, main::version);
  base::Write(out, "\nExecutable: ");
  base::Write(out, executablePath);
  base::Write(out, "\nType `status` when you want to inspect installation and OS support.\n");
  printInteractiveCommands(out);

  std::string line;
  for (;;) {
    base::Write(out, "\nfolderbeacon> ");
    // Whoever reads our output sees each answer before the next line is read.
    std::fflush(out);
    base::Error readErr;
    ReadOutcome outcome = readLine(in, line, readErr);
    if (outcome == ReadOutcome::kError) return readErr;
    if (outcome == ReadOutcome::kEnd) break;

    const std::string command = parseInteractiveCommand(line);
    if (command.empty()) {
      base::Write(out, "Unknown command: ");
      base::Write(out, base::TrimSpace(line));
      base::Write(out, "\n");
      printInteractiveCommands(out);
    } else if (command == "help") {
      writeHelp(out);
    } else if (command == "quit") {
      base::Write(out, "Leaving FolderBeacon interactive mode.\n");
      return {};
    } else if (command == "status") {
      base::Write(out, "Refreshing status...\n");
      if (base::Error err = renderCurrentStatus(out, manager, executablePath); !err.ok()) return err;
    } else if (command == "install") {
      if (base::Error err = manager.Install(executablePath); !err.ok()) {
        base::Write(out, "Install failed: " + err.message() + "\n");
      } else {
        base::Write(out, "Install completed.\n");
      }
    } else if (command == "uninstall") {
      if (base::Error err = manager.Uninstall(); !err.ok()) {
        base::Write(out, "Uninstall failed: " + err.message() + "\n");
      } else {
        base::Write(out, "Uninstall completed.\n");
      }
    }
  }
  base::Write(out, "\n");
  return {};
}

}  // namespace folderbeacon::interactive
