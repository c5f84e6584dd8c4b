#include "main/app.h"

#include <cstdio>
#include <string>
#include <vector>

#include "interactive/console.h"
#include "interactive/summary.h"
#include "internal/base/executable.h"
#include "internal/base/output.h"
#include "internal/options/options.h"
#include "internal/platform/manager.h"
#include "internal/url_parser/url_parser.h"
#include "main/usage.h"

namespace folderbeacon::main {

using options::BoolOption;
using options::ParsedArgs;
using options::parseOptions;

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

/// Writes "LABEL: MESSAGE" and a newline to standard error.
void printError(std::string_view label, const base::Error& err) {
  base::Write(stderr, label);
  base::Write(stderr, ": ");
  base::Write(stderr, err.message());
  base::Write(stderr, "\n");
}

}  // namespace

int Main(int argc, char** argv) {
  bool install = false, uninstall = false, check = false;
  const std::vector<BoolOption> options = {
      {"install", "install protocol handler", &install},
      {"uninstall", "uninstall protocol handler", &uninstall},
      {"check", "check the registered command for this protocol", &check},
  };
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

  const ParsedArgs parsed = parseOptions(args, options);
  if (parsed.outcome == ParsedArgs::Outcome::kHelp) {
    writeUsage(stdout);
    return 0;
  }
  if (parsed.outcome == ParsedArgs::Outcome::kError) {
    base::Write(stderr, parsed.message);
    base::Write(stderr, "\n");
    writeUsage(stdout);
    return kExitUsage;
  }
  const std::vector<std::string>& positional = parsed.positional;

  // Link mode and the other modes release the same way: nothing to release.
  void (*release)() = platform::status::NoopRelease;

  const std::string exe = base::ExecutablePath();
  if (exe.empty()) return kExitUsage;

  const std::unique_ptr<platform::Manager> manager = platform::NewManager();

  if (install) {
    if (base::Error err = manager->Install(exe); !err.ok()) {
      printError("install failed", err);
      return kExitFailure;
    }
    base::Write(stdout, "Installed folderbeacon protocol handler.\n");
    interactive::writeSystemHandlerRemark(stdout, *manager, exe);
  } else if (uninstall) {
    if (base::Error err = manager->Uninstall(); !err.ok()) {
      printError("uninstall failed", err);
      return kExitFailure;
    }
    base::Write(stdout, "Uninstalled folderbeacon protocol handler.\n");
    interactive::writeSystemHandlerRemark(stdout, *manager, exe);
  } else if (check) {
    base::Result<platform::status::Status> status = manager->Status(exe);
    if (!status.ok()) {
      printError("check failed", status.err);
      return kExitFailure;
    }
    interactive::writeStatusSummary(stdout, status.value);
    if (!platform::status::LinksHandled(status.value)) return kExitFailure;
  } else if (!positional.empty()) {
    base::Result<std::string> path = url_parser::ParseFolderBeaconURL(positional[0]);
    if (!path.ok()) {
      printError("parse error", path.err);
      return kExitFailure;
    }
    if (base::Error err = manager->OpenTarget(path.value); !err.ok()) {
      printError("launcher error", err);
      return kExitFailure;
    }
  } else {
    const interactive::ProgramTexts program{version, writeUsage};
    if (base::Error err = interactive::runInteractive(stdin, stdout, *manager, exe, program); !err.ok()) {
      printError("interactive mode failed", err);
      return kExitFailure;
    }
  }
  release();
  return 0;
}

}  // namespace folderbeacon::main
