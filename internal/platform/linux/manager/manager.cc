#include "internal/platform/linux/manager/manager.h"

#include <stdlib.h>

#include <chrono>

#include "internal/base/output.h"
#include "internal/base/path.h"
#include "internal/platform/linux/manager/startup_id.h"
#include "internal/platform/linux/manager/tools.h"
#include "internal/platform/linux/startup_notify/startup_notify.h"
#include "internal/system/exec.h"

namespace folderbeacon::platform::linux_manager {

namespace {

// How long a file manager that uses the startup id gets to raise its window
// with it before the sequence ends: GNOME Shell forgets the token of an ended
// sequence, and Thunar's window would stay behind.
constexpr std::chrono::milliseconds kStartupGrace{1000};

}  // namespace

Manager New() {
  Manager m;
  const char* home = getenv("HOME");
  m.homeDir = (home != nullptr && home[0] != '\0') ? home : ".";
  // The XDG base directory rules ignore a relative value.
  const char* dataHome = getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && dataHome[0] == '/') m.dataHome = dataHome;
  const char* dataDirs = getenv("XDG_DATA_DIRS");
  std::string_view dirs = dataDirs != nullptr ? dataDirs : "";
  for (size_t start = 0; start <= dirs.size();) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string_view::npos) colon = dirs.size();
    std::string_view dir = dirs.substr(start, colon - start);
    if (dir.starts_with('/')) m.dataDirs.emplace_back(dir);
    start = colon + 1;
  }
  if (m.dataDirs.empty()) m.dataDirs = {"/usr/local/share", "/usr/share"};
  m.startupID = launchStartupID(getenv("XDG_ACTIVATION_TOKEN"), getenv("DESKTOP_STARTUP_ID"),
                                getenv("WAYLAND_DISPLAY"));
  m.endStartup = [](const std::string& id) {
    // The link has been shown by then: a desktop that cannot be reached, or
    // a client library that is missing, only leaves the sequence to the
    // desktop's own timeout, which is no reason to fail the link; the error
    // output says why all the same.
    const Error err =
        startup_notify::EndSequence(id, getenv("WAYLAND_DISPLAY"), getenv("DISPLAY"), kStartupGrace);
    if (!err.ok()) base::Write(stderr, "startup sequence not ended: " + err.message() + "\n");
  };
  m.startupLibraryProblems = startup_notify::LibraryProblems;
  m.sharePlaces = SharePlacesFromEnvironment(m.homeDir);
  m.run = system::runCommand;
  m.lookPath = system::findExecutable;
  return m;
}

bool Manager::hasCommand(const std::string& name) const { return lookPath(name).ok(); }

std::string Manager::applicationsDir() const {
  if (!dataHome.empty()) return base::JoinPath({dataHome, "applications"});
  return base::JoinPath({homeDir, ".local", "share", "applications"});
}

std::string Manager::desktopFilePath() const { return base::JoinPath({applicationsDir(), kDesktopFileID}); }

// Does not depend on dataHome: a custom XDG_DATA_HOME moves the desktop entry but not the
// launcher.
std::string Manager::launcherPath() const {
  return base::JoinPath({homeDir, ".local", "bin", "folderbeacon-handler"});
}

Error Manager::Notify(const std::string& summary, const std::string& body) const {
  const Outcome shown = tryInOrder(*this, notifyTools(summary, body));
  if (shown.succeeded) return {};
  // Tells a missing tool apart from one that was found and failed, whose errors are joined below.
  if (!shown.anyFound) return Error::New("no desktop notification tool is available");
  return base::JoinedError(shown.failures);
}

Support Manager::supportStatus() const {
  // Every probe runs, in this order, before anything is decided; "gio" serves
  // both registration and opening, so it may be looked up twice.
  const bool canRegister = anyFound(*this, registerTools());
  const bool canOpen = anyFound(*this, openFolderTools(""));
  const bool canReveal = anyFound(*this, revealTools("", ""));

  Support s;
  if (!canRegister) s.notes.push_back("Registration needs xdg-mime or gio.");
  if (!canOpen) s.notes.push_back("Opening folders needs xdg-open or gio open.");
  if (!canReveal) {
    s.notes.push_back(
        "Precise file reveal is unavailable; FolderBeacon will fall back to opening the containing folder.");
  }
  if (startupLibraryProblems) {
    for (const std::string& problem : startupLibraryProblems()) {
      s.notes.push_back(
          "After a link, the desktop's busy cursor or pending launch lasts until its own timeout: " +
          problem + ". Links are shown all the same.");
    }
  }

  if (!canRegister) {
    s.level = status::SupportLevel::Unsupported;
    s.reason = "No supported protocol registration tool was found. Install xdg-mime or gio.";
  } else if (!canOpen) {
    s.level = status::SupportLevel::Unsupported;
    s.reason = "Protocol registration is available, but no file-manager open command was found.";
  } else if (canReveal) {
    s.level = status::SupportLevel::Supported;
    s.reason = "Supported via a user-scoped desktop entry and launcher script.";
  } else {
    s.level = status::SupportLevel::Partial;
    s.reason = "Protocol registration is available, but reveal falls back to opening the containing folder.";
  }
  return s;
}

}  // namespace folderbeacon::platform::linux_manager
