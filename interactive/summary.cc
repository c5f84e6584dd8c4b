#include "interactive/summary.h"

#include "internal/base/output.h"

namespace folderbeacon::interactive {

namespace {

void line(std::FILE* out, std::string_view label, std::string_view value) {
  base::Write(out, label);
  base::Write(out, value);
  base::Write(out, "\n");
}

}  // namespace

void writeStatusSummary(std::FILE* out, const platform::status::Status& status) {
  base::Write(out, "\nStatus\n");
  line(out, "  OS: ", status.OS);
  line(out, "  Support: ", status.SupportLevel);
  if (!status.SupportReason.empty()) line(out, "  Reason: ", status.SupportReason);
  std::string_view installed = status.SystemWide ? "system-wide" : "no";
  if (status.Installed) installed = status.SystemHandler.empty() ? "yes" : "yes, per-user";
  line(out, "  Installed: ", installed);
  line(out, "  Handler target: ", status.HandlerTarget.empty() ? "(none)" : status.HandlerTarget);
  std::string_view matches = status.HandlerTarget.empty()      ? "n/a"
                             : status.MatchesCurrentExecutable ? "yes"
                                                               : "no";
  line(out, "  Matches current executable: ", matches);
  if (!status.SystemHandler.empty()) {
    std::string handler = status.SystemHandler;
    if (!status.SystemHandlerTarget.empty()) handler += " (runs " + status.SystemHandlerTarget + ")";
    line(out, "  System-wide handler: ", handler);
  }
  if (!status.CopyLinkVerb.empty()) line(out, "  Copy FolderBeacon link: ", status.CopyLinkVerb);
  if (status.Notes.empty()) return;
  base::Write(out, "  Notes:\n");
  for (const std::string& note : status.Notes) line(out, "    - ", note);
}

void writeSystemHandlerRemark(std::FILE* out, const platform::Manager& manager,
                              const std::string& executablePath) {
  // Without a system-wide entry there is nothing to remark on, and the
  // desktop tools that a Status asks are not worth running.
  if (!manager.HasSystemHandler()) return;
  base::Result<platform::status::Status> got = manager.Status(executablePath);
  // The status is a second inquiry after HasSystemHandler, so the handler is checked again before
  // its name is printed. An error is dropped because the remark is only an addition to an action
  // that has already succeeded.
  if (!got.ok() || got.value.SystemHandler.empty()) return;
  const platform::status::Status& status = got.value;
  // Installed is tested first because a per-user handler takes links even while the system-wide
  // entry exists.
  if (status.Installed) {
    base::Write(out, "Your own handler takes precedence over the system-wide one (" + status.SystemHandler +
                         "); --uninstall hands links back to it.\n");
  } else if (status.SystemWide) {
    base::Write(out, "The system-wide handler remains: links now go to " + status.SystemHandlerTarget + " (" +
                         status.SystemHandler + ").\n");
  } else {
    base::Write(out,
                "The system-wide handler " + status.SystemHandler +
                    " remains, but links do not reach FolderBeacon through it; folderbeacon --check tells "
                    "why.\n");
  }
}

base::Error renderCurrentStatus(std::FILE* out, const platform::Manager& manager,
                                const std::string& executablePath) {
  base::Result<platform::status::Status> status = manager.Status(executablePath);
  if (!status.ok()) return status.err;
  writeStatusSummary(out, status.value);
  return {};
}

}  // namespace folderbeacon::interactive
