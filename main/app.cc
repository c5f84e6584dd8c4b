#include "main/app.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "interactive/console.h"
#include "interactive/summary.h"
#include "internal/base/executable.h"
#include "internal/base/output.h"
#include "internal/flood_limit/store.h"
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

// What the user reads when links come faster than a person follows them. The
// page that sends them cannot be known here: only that they came, and that
// they were not shown.
constexpr std::string_view kHeldBackLine =
    "link held back: links are arriving faster than a person follows them; follow it again in a moment\n";
constexpr std::string_view kFloodSummary = "FolderBeacon did not show some links";
constexpr std::string_view kFloodBody =
    "Links arrived faster than a person follows them, so FolderBeacon held them back. A web page or a "
    "program "
    "may be opening links by itself. A link you follow after a short pause works again.";

/// True when the limit on what links show on the desktop in a short time
/// lets this one through; when it does not, the first link held back in a
/// flood tells the flood. Without a runtime folder there is no limit. The
/// limit's own failures are not the link's: when its state cannot be kept,
/// the link is let through.
bool admitted(const platform::Manager& manager, const std::function<flood_limit::Nanos()>& now) {
  const std::string dir = flood_limit::StateDir();
  if (dir.empty()) return true;
  const base::Result<flood_limit::Verdict> verdict = flood_limit::Admit(dir, now);
  if (verdict.value.show) return true;
  // Once per flood, after the lock is released, so that no other run waits
  // for the notification. One that cannot be shown changes nothing.
  if (verdict.value.floodBegins) manager.Notify(std::string(kFloodSummary), std::string(kFloodBody));
  return false;
}

// What a user who followed the link from a browser, and so sees no error
// output, reads when a file on a network share cannot be shown; the body is
// the platform's message, which names the share and how to reach it.
constexpr std::string_view kShareSummary = "FolderBeacon did not show a file on a network share";

/// Shows what `target` names: a file on a network share when the link or
/// the path names one, else the path. Sets `told` when the failure has been
/// told on the desktop already.
base::Error openLink(const platform::Manager& manager, const url_parser::Target& target, bool& told) {
  std::optional<url_parser::ShareLink> share = target.share;
  if (!share) share = manager.ShareOfPath(target.path);
  if (!share) return manager.OpenTarget(target.path);
  base::Error err = manager.OpenShare(*share);
  told = !err.ok();
  // One that cannot be shown changes nothing: the error output says it too.
  if (!err.ok()) manager.Notify(std::string(kShareSummary), err.message());
  return err;
}

// What a user who followed a link from a browser, and so sees no error
// output, reads when it could not be shown; the body is the error text.
constexpr std::string_view kLinkFailureSummary = "FolderBeacon could not show a link";

/// Writes "LABEL: MESSAGE" to standard error and, unless the desktop has
/// been `told` already, tells the message once more in a notification.
/// Returns the exit status of a failed link.
int linkFailed(const platform::Manager& manager, std::string_view label, const base::Error& err,
               bool told = false) {
  printError(label, err);
  // One that cannot be shown changes nothing: the error output says it too.
  if (!told) manager.Notify(std::string(kLinkFailureSummary), err.message());
  return kExitFailure;
}

}  // namespace

int FollowLink(const platform::Manager& manager, const std::string& link,
               const std::function<flood_limit::Nanos()>& now) {
  const base::Result<url_parser::Target> target = url_parser::ParseLink(link, platform::LinkPlatform());
  if (!target.ok()) {
    // Its notification shows on the desktop as a shown link does, so it
    // takes from the same bucket: a flood of malformed links is told by the
    // flood's one notification, not by one each.
    const bool tell = admitted(manager, now);
    return linkFailed(manager, "parse error", target.err, /*told=*/!tell);
  }
  if (!admitted(manager, now)) {
    base::Write(stderr, kHeldBackLine);
    return kExitFailure;
  }
  bool told = false;
  if (base::Error err = openLink(manager, target.value, told); !err.ok())
    return linkFailed(manager, "launcher error", err, told);
  return 0;
}

// What a program that only follows links tells when it is given anything
// else.
constexpr std::string_view kFollowOnlySummary = "FolderBeacon follows links only";

int FollowOnly(const platform::Manager& manager, const base::Result<std::vector<std::string>>& args,
               std::string_view usage, const std::function<flood_limit::Nanos()>& now) {
  if (args.ok() && args.value.size() == 1 && !args.value[0].starts_with('-')) {
    return FollowLink(manager, args.value[0], now);
  }
  const std::string body = args.ok() ? std::string(usage) : args.err.message() + ". " + std::string(usage);
  base::Write(stderr, body);
  base::Write(stderr, "\n");
  // One that cannot be shown changes nothing: the error output says it too.
  manager.Notify(std::string(kFollowOnlySummary), body);
  return kExitUsage;
}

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
    if (const int status = FollowLink(*manager, positional[0]); status != 0) return status;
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
