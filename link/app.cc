#include "link/app.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "internal/base/executable.h"
#include "internal/base/output.h"
#include "internal/base/path.h"
#include "internal/base/sys_error.h"
#include "internal/base/text.h"
#include "internal/options/options.h"
#include "internal/shares/gvfs.h"
#include "internal/shares/local_shares.h"
#include "internal/shares/smb_uri.h"
#include "link/actions.h"
#include "link/clipboard.h"
#include "link/link.h"
#include "link/usage.h"

namespace folderbeacon::link {

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void printLine(std::FILE* out, std::string_view text) {
  base::Write(out, text);
  base::Write(out, "\n");
}

/// Writes "LABEL: MESSAGE" and a newline to standard error.
void printError(std::string_view label, const base::Error& err) {
  base::Write(stderr, label);
  base::Write(stderr, ": ");
  printLine(stderr, err.message());
}

base::Result<std::string> workingDirectory() {
  std::string cwd(PATH_MAX, '\0');
  while (getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return {"", base::PathError("getwd", ".", errno)};
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(cwd.find('\0'));
  return {cwd, base::Error()};
}

struct Settings {
  bool html = false, markdown = false, copy = false, strict = false, uris = false;
  /// XDG_RUNTIME_DIR, cleaned, when it is absolute: where GVfs mounts this
  /// user's shares.
  std::string runtimeDir;
  /// Where the system mounts shares and where the administrator says they
  /// are mounted (shares::ReadLocalShares).
  std::vector<shares::ShareFolder> shareFolders;
};

// The output line for `link`, named `name`, in the form the settings ask for.
std::string formatted(const std::string& link, std::string_view name, const Settings& settings) {
  if (settings.html) return HtmlLink(link, name);
  if (settings.markdown) return MarkdownLink(link, name);
  return link;
}

// The line for a file on a network share, named by `what`, or an error
// already printed.
bool shareLine(const url_parser::ShareLink& share, std::string_view what, const Settings& settings,
               std::string& line) {
  base::Result<std::string> link = MakeShareLink(share, what);
  if (!link.ok()) {
    printLine(stderr, link.err.message());
    return false;
  }
  line = formatted(link.value, ShareLinkName(share), settings);
  return true;
}

// The output line for one argument, or an error already printed.
bool lineFor(const std::string& arg, const Settings& settings, std::string& line) {
  std::string path;
  // An absolute path is no URI, and some file managers hand one over for a
  // local file where they give URIs for others.
  if (settings.uris && !arg.starts_with('/')) {
    // The file managers name files on a share they have not mounted as
    // smb:// URIs; such a file exists only on the server, so there is
    // nothing here to check.
    if (std::optional<url_parser::ShareLink> share = shares::ShareOfSmbURI(arg)) {
      return shareLine(*share, arg, settings, line);
    }
    base::Result<std::string> fromUri = PathFromFileURI(arg);
    if (!fromUri.ok()) {
      printLine(stderr, fromUri.err.message());
      return false;
    }
    path = fromUri.value;
  } else {
    path = arg;
  }
  std::string cwd;
  if (path.empty() || path[0] != '/') {
    base::Result<std::string> wd = workingDirectory();
    if (!wd.ok()) {
      printError("cannot link " + base::Quote(path), wd.err);
      return false;
    }
    cwd = wd.value;
  }
  const std::string absolute = AbsolutePath(path, cwd);
  // A GVfs mount folder is one user's, and only while mounted, and a share
  // mounted here is mounted elsewhere on other machines, if at all: the link
  // names the share instead, which every colleague reaches.
  std::optional<url_parser::ShareLink> share = shares::ShareOfGvfsPath(absolute, settings.runtimeDir);
  if (!share) share = shares::ShareOfLocalPath(absolute, settings.shareFolders);
  base::Result<std::string> link;
  if (share) {
    link = MakeShareLink(*share, absolute);
  } else {
    link = MakeLink(absolute);
  }
  if (!link.ok()) {
    printLine(stderr, link.err.message());
    return false;
  }
  struct stat st;
  if (lstat(absolute.c_str(), &st) != 0) {
    base::Error missing = base::PathError("lstat", absolute, errno);
    if (settings.strict) {
      printError("cannot link " + base::Quote(absolute), missing);
      return false;
    }
    printError("note", base::Error::New(missing.message() + " (linked all the same)"));
  }
  line = formatted(link.value, share ? ShareLinkName(*share) : LastElement(absolute), settings);
  return true;
}

int printReport(const ActionReport& report, std::string_view label) {
  for (const std::string& line : report.lines) printLine(stdout, line);
  if (report.err.ok()) return 0;
  printError(label, report.err);
  return kExitFailure;
}

}  // namespace

int Main(int argc, char** argv) {
  Settings settings;
  bool installActions = false, uninstallActions = false, listActions = false;
  const std::vector<options::BoolOption> flags = {
      {"html", "print HTML links", &settings.html},
      {"markdown", "print Markdown links", &settings.markdown},
      {"copy", "also copy the output to the clipboard", &settings.copy},
      {"strict", "refuse paths that do not exist", &settings.strict},
      {"uris", "arguments are file: URIs", &settings.uris},
      {"install-actions", "add the file-manager actions", &installActions},
      {"uninstall-actions", "remove the file-manager actions", &uninstallActions},
      {"list-actions", "list the file-manager actions", &listActions},
  };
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

  const Clipboard clipboard = SystemClipboard();
  if (installActions || uninstallActions || listActions) {
    const ActionPlaces places = PlacesFromEnvironment(clipboard.getenv);
    if (installActions) {
      const std::string exe = base::ExecutablePath();
      if (exe.empty()) return kExitUsage;
      return printReport(InstallActions(places, exe, clipboard.lookPath), "install failed");
    }
    if (uninstallActions) return printReport(UninstallActions(places), "uninstall failed");
    return printReport(ListActions(places), "list failed");
  }

  if (parsed.positional.empty()) {
    printLine(stderr, "no PATH given");
    writeUsage(stdout);
    return kExitUsage;
  }
  if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    settings.runtimeDir = base::CleanPath(runtime);
  }
  settings.shareFolders =
      shares::ReadLocalShares("/proc/self/mountinfo", shares::ConfigDirsOf(getenv("XDG_CONFIG_DIRS")))
          .folders;
  int status = 0;
  std::string output;
  for (const std::string& arg : parsed.positional) {
    std::string line;
    if (!lineFor(arg, settings, line)) {
      status = kExitFailure;
      continue;
    }
    printLine(stdout, line);
    if (!output.empty()) output += '\n';
    output += line;
  }
  if (settings.copy && !output.empty()) {
    std::fflush(stdout);
    if (base::Error err = CopyToClipboard(clipboard, output); !err.ok()) {
      printError("copy failed", err);
      status = kExitFailure;
    }
  }
  return status;
}

}  // namespace folderbeacon::link
