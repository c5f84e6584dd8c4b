// Inspecting the installation: the two install files, the executable that
// the launcher's marker line names, and the desktop's MIME default. Every
// problem becomes a note; nothing is changed.
#include "internal/platform/common/status/status.h"

#include <string>
#include <string_view>
#include <vector>

#include "internal/base/text.h"
#include "internal/platform/linux/manager/manager.h"
#include "internal/platform/linux/manager/tools.h"
#include "internal/system/files.h"

namespace folderbeacon::platform::linux_manager {

Result<std::string> readLauncherTarget(const std::string& path) {
  Result<std::string> content = system::readFile(path);
  if (!content.ok()) return {"", content.err};
  // Lines are split at line feeds only: a carriage return or blanks stay
  // part of the target, exactly as the user's file holds them.
  std::string_view rest = content.value;
  for (;;) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (line.substr(0, kLauncherMarker.size()) == kLauncherMarker) {
      return {std::string(line.substr(kLauncherMarker.size())), {}};
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return {"", Error::New("launcher target marker not found")};
}

std::string parseGioMimeOutput(std::string_view output) {
  // The answer is on the first "label: id" line; a heading such as
  // "Default application for “x”:" has nothing after its colon.
  for (;;) {
    size_t end = output.find('\n');
    std::string_view line = base::TrimSpace(output.substr(0, end));
    if (size_t colon = line.find(':'); colon != std::string_view::npos) {
      std::string_view value = base::TrimSpace(line.substr(colon + 1));
      if (!value.empty()) return std::string(value);
    }
    if (end == std::string_view::npos) return "";
    output.remove_prefix(end + 1);
  }
}

Result<std::string> Manager::queryDefaultHandler() const {
  // An empty answer is final; only a failure lets the next tool answer.
  // xdg-mime, the first, prints the bare id; gio mime a text around it.
  Outcome r = tryInOrder(*this, defaultQueryTools());
  if (r.succeeded == 0U) return {std::string(base::TrimSpace(r.output)), {}};
  if (r.succeeded) return {parseGioMimeOutput(r.output), {}};
  if (!r.failures.empty()) return {"", base::JoinedError(r.failures)};
  return {"", {}};
}

Result<status::Status> Manager::Status(const std::string& executablePath) const {
  Support support = supportStatus();
  std::vector<std::string> notes = support.notes;

  status::Status st;
  st.OS = "linux";
  st.CurrentExecutable = executablePath;
  st.SupportLevel = support.level;
  st.SupportReason = support.reason;

  const std::string launcher = launcherPath();
  const bool desktopFileFound = system::fileExists(desktopFilePath());
  const bool launcherFound = system::fileExists(launcher);
  st.Installed = desktopFileFound && launcherFound;
  if (desktopFileFound != launcherFound) {
    notes.push_back("Install files are incomplete. Both the desktop entry and launcher script are required.");
  }

  if (launcherFound) {
    Result<std::string> target = readLauncherTarget(launcher);
    if (!target.ok()) {
      notes.push_back("Could not read launcher target: " + target.err.message());
    } else {
      st.HandlerTarget = target.value;
      st.MatchesCurrentExecutable =
          status::SameExecutable(url_parser::Platform::kPosix, target.value, executablePath);
    }
  }

  // Without a desktop entry of the user's own, the desktop file id leads to
  // the system-wide handler, if there is one.
  const SystemEntry system = systemEntry(executablePath);
  st.SystemHandler = system.path;
  st.SystemHandlerTarget = system.program;
  const bool systemReachable = !system.path.empty() && system.problem.empty() && !desktopFileFound;

  Result<std::string> handler = queryDefaultHandler();
  if (!handler.ok()) {
    notes.push_back("Could not query the current desktop MIME handler: " + handler.err.message());
  } else if (!handler.value.empty()) {
    notes.push_back("Desktop MIME default: " + handler.value);
    if ((st.Installed || systemReachable) && handler.value != kDesktopFileID) {
      notes.push_back("Protocol registration appears stale or overridden by another handler.");
    }
    if (!st.Installed && handler.value == kDesktopFileID) {
      if (systemReachable) {
        st.SystemWide = true;
      } else if (system.path.empty() || desktopFileFound) {
        notes.push_back(
            "Desktop MIME default still points to folderbeacon.desktop, but install files are missing.");
      }
    }
  }

  if (st.Installed && !st.HandlerTarget.empty() && !st.MatchesCurrentExecutable) {
    notes.push_back("Launcher script points to a different executable: " + st.HandlerTarget);
  }

  if (!system.problem.empty()) {
    notes.push_back(system.problem);
  } else if (!system.path.empty() && st.Installed) {
    notes.push_back(
        "Your own handler takes precedence over the system-wide one; after --uninstall, links go to " +
        system.path + ".");
  }

  if (st.SystemWide) {
    st.HandlerTarget = system.program;
    st.MatchesCurrentExecutable =
        status::SameExecutable(url_parser::Platform::kPosix, system.program, executablePath);
    // The system folder's database is the administrator's to rebuild.
    if (std::string note = desktopDatabaseNote(system.folder, "As root, run: "); !note.empty()) {
      notes.push_back(note);
    }
  }
  if (st.Installed) {
    if (std::string note = desktopDatabaseNote(applicationsDir(), "Run: "); !note.empty())
      notes.push_back(note);
  }

  // The administrator's list is read as written; a line it cannot use is
  // only skipped, and named here.
  for (const std::string& problem : localShares().problems) {
    notes.push_back("A line of the list of servers is skipped: " + problem);
  }

  // Link mode tells a failed link in a desktop notification only through
  // notify-send; without it the message goes to standard error alone, which
  // the desktop throws away.
  if (!anyFound(*this, notifyTools("", ""))) {
    notes.push_back(
        "Failed links are told only on standard error: notify-send is missing (package libnotify-bin).");
  }

  st.Notes = status::CleanNotes(notes);
  return {st, {}};
}

}  // namespace folderbeacon::platform::linux_manager
