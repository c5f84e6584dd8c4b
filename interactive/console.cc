#include "interactive/console.h"

#include <cerrno>

#include "interactive/summary.h"
#include "internal/base/output.h"
#include "internal/base/sys_error.h"
#include "internal/base/text.h"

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

// What a command leaves the console to do: go on to the next prompt, or end
// with `result`.
struct Next {
  bool end = false;
  base::Error result;
};

// What a command works on.
struct Session {
  std::FILE* out;
  const platform::Manager& manager;
  const std::string& executablePath;
  const ProgramTexts& program;
};

Next help(const Session& s) {
  s.program.writeUsage(s.out);
  printInteractiveCommands(s.out);
  base::Write(s.out,
              "Hints:\n"
              "  Use `status` only when you want to inspect installation and OS support.\n"
              "  Use `install` or `uninstall` for quick management actions.\n");
  return {};
}

Next quit(const Session& s) {
  base::Write(s.out, "Leaving FolderBeacon interactive mode.\n");
  return {true, {}};
}

Next status(const Session& s) {
  base::Write(s.out, "Refreshing status...\n");
  if (base::Error err = renderCurrentStatus(s.out, s.manager, s.executablePath); !err.ok()) {
    return {true, err};
  }
  return {};
}

Next install(const Session& s) {
  if (base::Error err = s.manager.Install(s.executablePath); !err.ok()) {
    base::Write(s.out, "Install failed: " + err.message() + "\n");
  } else {
    base::Write(s.out, "Install completed.\n");
    writeSystemHandlerRemark(s.out, s.manager, s.executablePath);
  }
  return {};
}

Next uninstall(const Session& s) {
  if (base::Error err = s.manager.Uninstall(); !err.ok()) {
    base::Write(s.out, "Uninstall failed: " + err.message() + "\n");
  } else {
    base::Write(s.out, "Uninstall completed.\n");
    writeSystemHandlerRemark(s.out, s.manager, s.executablePath);
  }
  return {};
}

struct Command {
  std::string_view word;
  // The short form, listed beside the word, and one more accepted spelling
  // that is not listed ("" for none).
  std::string_view alias;
  std::string_view otherSpelling;
  Next (*action)(const Session&);
};

// In the order of the commands line.
constexpr Command kCommands[] = {
    {"install", "i", "", install}, {"uninstall", "u", "", uninstall}, {"status", "s", "", status},
    {"help", "h", "", help},       {"quit", "q", "exit", quit},
};

// The command that `line` names once trimmed and lower-cased, or null.
const Command* findCommand(std::string_view line) {
  const std::string word = base::ToLower(base::TrimSpace(line));
  if (word.empty()) return nullptr;
  for (const Command& c : kCommands) {
    if (word == c.word || word == c.alias || word == c.otherSpelling) return &c;
  }
  return nullptr;
}

}  // namespace

void printInteractiveCommands(std::FILE* out) {
  std::string text = "\nCommands: ";
  for (const Command& c : kCommands) {
    if (&c != &kCommands[0]) text += ", ";
    text.append(c.word);
    text += " (";
    text.append(c.alias);
    text += ")";
  }
  base::Write(out, text + "\n");
}

std::string parseInteractiveCommand(std::string_view line) {
  const Command* command = findCommand(line);
  return command ? std::string(command->word) : "";
}

base::Error runInteractive(std::FILE* in, std::FILE* out, const platform::Manager& manager,
                           const std::string& executablePath, const ProgramTexts& program) {
  base::Write(out, "FolderBeacon Interactive Manager\n");
  base::Write(out, "Version: ");
  base::Write(out, program.version);
  base::Write(out, "\nExecutable: ");
  base::Write(out, executablePath);
  base::Write(out, "\nType `status` when you want to inspect installation and OS support.\n");
  printInteractiveCommands(out);

  const Session session{out, manager, executablePath, program};
  std::string line;
  for (;;) {
    base::Write(out, "\nfolderbeacon> ");
    // Whoever reads our output sees each answer before the next line is read.
    std::fflush(out);
    base::Error readErr;
    ReadOutcome outcome = readLine(in, line, readErr);
    if (outcome == ReadOutcome::kError) return readErr;
    if (outcome == ReadOutcome::kEnd) break;

    const Command* command = findCommand(line);
    if (command == nullptr) {
      base::Write(out, "Unknown command: ");
      base::Write(out, base::TrimSpace(line));
      base::Write(out, "\n");
      printInteractiveCommands(out);
      continue;
    }
    if (Next next = command->action(session); next.end) return next.result;
  }
  base::Write(out, "\n");
  return {};
}

}  // namespace folderbeacon::interactive
