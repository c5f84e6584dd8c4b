// folderbeacon-link on Windows: links for the PATH arguments. The clipboard
// and the file managers' actions of the other platforms are not here.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "internal/base/output.h"
#include "internal/base/sys_error.h"
#include "internal/base/text.h"
#include "internal/base/win32.h"
#include "internal/options/options.h"
#include "internal/system/network.h"
#include "link/app.h"
#include "link/link.h"
#include "link/usage.h"
#include "link/windows_link.h"

namespace folderbeacon::link {

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void printLine(std::FILE* out, std::string_view text) {
  base::Write(out, text);
  base::Write(out, "\n");
}

// The option table in Main points at these fields, and parsing sets them through the pointers.
struct Settings {
  bool html = false, markdown = false, strict = false;
};

// Windows accepts both characters as separators, so both "\\\\server" and "//server" count as the
// start of a share path.
bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The output line for one argument, or an error already printed.
bool lineFor(const std::string& arg, const Settings& settings, const system::Network& network,
             std::string& line) {
  // Tested first, because the Windows calls take strings that end at a NUL and would see only the
  // part before it.
  if (base::HasNul(arg)) {
    printLine(stderr, "cannot link " + base::Quote(arg) + ": it holds a NUL byte, which no file name can");
    return false;
  }
  const std::optional<std::wstring> wide = base::Widen(arg);
  if (!wide) {
    printLine(stderr, "cannot link " + base::Quote(arg) + ": it holds bytes that are not UTF-8");
    return false;
  }
  // A bare drive is its root, as link mode reads it.
  const bool bareDrive = url_parser::looksLikeWindowsDrive(arg);
  // "C:" becomes "C:\\" here. Without the backslash Windows takes "C:" as the current folder of
  // that drive, and the link would lead there instead of to the root.
  const base::Result<std::string> full = base::FullPathName(bareDrive ? *wide + L"\\" : *wide, arg);
  if (!full.ok()) {
    printLine(stderr, "cannot link " + base::Quote(arg) + ": " + full.err.message());
    return false;
  }
  // The link is built from the full path, so a relative argument gives a link that does not depend
  // on the current folder.
  const base::Result<WindowsLink> link = LinkOfWindowsPath(full.value, network);
  if (!link.ok()) {
    printLine(stderr, link.err.message());
    return false;
  }
  // A file on a share is not looked at: that alone makes Windows contact the
  // server and offer it the user's sign-in.
  const bool onShare = full.value.size() >= 2 && isSeparator(full.value[0]) && isSeparator(full.value[1]);
  const std::optional<std::wstring> wideFull = base::Widen(full.value);
  // onShare stands first so that the short-circuit skips the query for shares. As a result a path
  // on a share is linked without a check, even with --strict.
  if (!onShare && wideFull && GetFileAttributesW(wideFull->c_str()) == INVALID_FILE_ATTRIBUTES) {
    // GetLastError is read straight after the failed query, because a later Windows call may
    // overwrite the code.
    const base::Error missing = base::Win32PathError("GetFileAttributes", full.value, GetLastError());
    if (settings.strict) {
      printLine(stderr, "cannot link " + base::Quote(full.value) + ": " + missing.message());
      return false;
    }
    printLine(stderr, "note: " + missing.message() + " (linked all the same)");
  }
  // HTML is tested first and so wins when both forms are asked for.
  if (settings.html) {
    line = HtmlLink(link.value.link, link.value.name);
  } else if (settings.markdown) {
    line = MarkdownLink(link.value.link, link.value.name);
  } else {
    line = link.value.link;
  }
  return true;
}

}  // namespace

int Main(int argc, char** argv) {
  Settings settings;
  // The entries hold pointers into `settings`, which therefore has to be declared before the table
  // and outlive the parsing.
  const std::vector<options::BoolOption> flags = {
      {"html", "print HTML links", &settings.html},
      {"markdown", "print Markdown links", &settings.markdown},
      {"strict", "refuse paths that do not exist", &settings.strict},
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
  // Checked after parsing, so a command line with only options, such as "--html", also ends here
  // with status 2.
  if (parsed.positional.empty()) {
    printLine(stderr, "no PATH given");
    writeUsage(stdout);
    return kExitUsage;
  }
  // Created once, after the command line is accepted, and shared by all arguments.
  const system::Network network = system::RealNetwork();
  int status = 0;
  for (const std::string& arg : parsed.positional) {
    std::string line;
    if (!lineFor(arg, settings, network, line)) {
      // The loop goes on after a refused path; the remaining links are still printed and the
      // status stays 1.
      status = kExitFailure;
      continue;
    }
    printLine(stdout, line);
  }
  return status;
}

}  // namespace folderbeacon::link
