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
  line(out, "  Installed: ", status.Installed ? "yes" : "no");
  line(out, "  Handler target: ", status.HandlerTarget.empty() ? "(none)" : status.HandlerTarget);
  std::string_view matches = status.HandlerTarget.empty()      ? "n/a"
                             : status.MatchesCurrentExecutable ? "yes"
                                                               : "no";
  line(out, "  Matches current executable: ", matches);
  if (status.Notes.empty()) return;
  base::Write(out, "  Notes:\n");
  for (const std::string& note : status.Notes) line(out, "    - ", note);
}

base::Error renderCurrentStatus(std::FILE* out, const platform::Manager& manager,
                                const std::string& executablePath) {
  base::Result<platform::status::Status> status = manager.Status(executablePath);
  if (!status.ok()) return status.err;
  writeStatusSummary(out, status.value);
  return {};
}

}  // namespace folderbeacon::interactive
