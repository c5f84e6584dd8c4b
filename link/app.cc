/*
 * Turns the command line into either one file-manager operation or a printed link for each PATH,
 * and the outcome into an exit status. Text for standard error goes through printLine, which also
 * collects it in the buffer behind errorsWritten; Main empties that buffer, calls run, and hands
 * the text to TellUnreadErrors when the status is not 0. For paths, lineFor makes one CopiedLink
 * per argument, which run prints at once and keeps for the clipboard.
 */
#include "link/app.h"

#include <cstdio>
#include <string>
#include <vector>

#include "internal/base/executable.h"
#include "internal/base/output.h"
#include "internal/base/text.h"
#include "internal/options/options.h"
#include "link/link.h"
#include "link/platform.h"
#include "link/usage.h"

namespace folderbeacon::link {

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// What the program writes to standard error, kept to be told where that
// reaches nobody (TellUnreadErrors).
std::string& errorsWritten() {
  // One buffer for the whole process, created at the first call, which is why Main clears it
  // before each run.
  static std::string written;
  return written;
}

void printLine(std::FILE* out, std::string_view text) {
  base::Write(out, text);
  base::Write(out, "\n");
  if (out == stderr) errorsWritten().append(text).append("\n");
}

/// Writes "LABEL: MESSAGE" and a newline to standard error.
void printError(std::string_view label, const base::Error& err) {
  printLine(stderr, std::string(label) + ": " + err.message());
}

// If both html and markdown are set, formatted tests html first, so HTML wins.
struct Settings {
  bool html = false, markdown = false, copy = false, strict = false, uris = false;
};

// The output line for `link` in the form the settings ask for.
std::string formatted(const PathLink& link, const Settings& settings) {
  if (settings.html) return HtmlLink(link.link, link.name);
  if (settings.markdown) return MarkdownLink(link.link, link.name);
  return link.link;
}

// The output line for one argument, or an error already printed. A file
// that is not there is linked all the same, unless the settings are strict.
bool lineFor(const std::string& arg, const PathLinker& linker, const Settings& settings, CopiedLink& line) {
  const base::Result<PathLink> link = linker(arg);
  if (!link.ok()) {
    printLine(stderr, link.err.message());
    return false;
  }
  if (!link.value.missing.ok()) {
    if (settings.strict) {
      printError("cannot link " + base::Quote(link.value.path), link.value.missing);
      return false;
    }
    // A note does not change the exit status: a run whose only messages are notes ends with 0, and
    // Main then does not pass them to TellUnreadErrors.
    printError("note", base::Error::New(link.value.missing.message() + " (linked all the same)"));
  }
  // The bare link and the name are kept beside the formatted line, so the clipboard step has all
  // three.
  line = {formatted(link.value, settings), link.value.link, link.value.name};
  return true;
}

// The lines are printed even when there is an error, because some managers may have succeeded
// while another failed.
int printReport(const ActionReport& report, std::string_view label) {
  for (const std::string& line : report.lines) printLine(stdout, line);
  if (report.err.ok()) return 0;
  printError(label, report.err);
  return kExitFailure;
}

int run(int argc, char** argv) {
  const LinkPlatform& platform = ThisPlatform();
  Settings settings;
  bool installActions = false, uninstallActions = false, listActions = false;
  // Each option where the platform offers it, in the order of the usage text.
  std::vector<options::BoolOption> flags = {
      {"html", "print HTML links", &settings.html},
      {"markdown", "print Markdown links", &settings.markdown},
  };
  // An option the platform lacks is left out of the table, so its variable stays false and the
  // code below needs no second platform check.
  if (platform.copy) flags.push_back({"copy", "also copy the output to the clipboard", &settings.copy});
  flags.push_back({"strict", "refuse paths that do not exist", &settings.strict});
  if (platform.uris) flags.push_back({"uris", "arguments are file: URIs", &settings.uris});
  if (platform.actions) {
    flags.push_back({"install-actions", "add the file-manager actions", &installActions});
    flags.push_back({"uninstall-actions", "remove the file-manager actions", &uninstallActions});
    flags.push_back({"list-actions", "list the file-manager actions", &listActions});
  }
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const options::ParsedArgs parsed = options::parseOptions(args, flags);
  if (parsed.outcome == options::ParsedArgs::Outcome::kHelp) {
    writeUsage(stdout);
    return 0;
  }
  if (parsed.outcome == options::ParsedArgs::Outcome::kError) {
    printLine(stderr, parsed.message);
    writeUsage(stdout);
    return kExitUsage;
  }

  // The modes are tested in a fixed order and each returns: with --install-actions and
  // --list-actions together only the install runs, and PATH arguments are not looked at.
  if (installActions) {
    const std::string exe = base::ExecutablePath();
    if (exe.empty()) return kExitUsage;
    return printReport(RunActions(ActionOp::kInstall, exe), "install failed");
  }
  if (uninstallActions) return printReport(RunActions(ActionOp::kUninstall, ""), "uninstall failed");
  if (listActions) return printReport(RunActions(ActionOp::kList, ""), "list failed");

  if (parsed.positional.empty()) {
    printLine(stderr, "no PATH given");
    writeUsage(stdout);
    return kExitUsage;
  }
  const PathLinker linker = SystemPathLinker(settings.uris);
  int status = 0;
  std::vector<CopiedLink> output;
  for (const std::string& arg : parsed.positional) {
    CopiedLink line;
    if (!lineFor(arg, linker, settings, line)) {
      // One refused path does not stop the rest, but the status stays 1 even if all later paths
      // succeed.
      status = kExitFailure;
      continue;
    }
    printLine(stdout, line.line);
    output.push_back(std::move(line));
  }
  // The links that could be made are copied even if other arguments failed; with none, the
  // clipboard keeps what it holds. Flushing first gets buffered links out before the clipboard
  // step runs.
  if (settings.copy && !output.empty()) {
    std::fflush(stdout);
    if (base::Error err = CopyToSystemClipboard(output); !err.ok()) {
      printError("copy failed", err);
      status = kExitFailure;
    }
  }
  return status;
}

}  // namespace

int Main(int argc, char** argv) {
  errorsWritten().clear();
  const int status = run(argc, argv);
  if (status != 0 && !errorsWritten().empty()) TellUnreadErrors(errorsWritten());
  return status;
}

}  // namespace folderbeacon::link
