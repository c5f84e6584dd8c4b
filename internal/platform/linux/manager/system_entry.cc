// The system-wide handler: a folderbeacon.desktop that a package (or a
// source install into a system prefix) put into a system data folder. The
// desktop resolves the desktop file id in the user's own applications folder
// first and in the system data folders after it, in order, so the first
// system entry found is the one that links reach whenever the user has no
// folderbeacon.desktop of their own.
#include <optional>
#include <string>
#include <string_view>

#include "internal/base/path.h"
#include "internal/platform/common/status/status.h"
#include "internal/platform/linux/manager/manager.h"
#include "internal/system/files.h"

namespace folderbeacon::platform::linux_manager {

namespace {

constexpr std::string_view kWhatToDo =
    " Run folderbeacon --install to handle links yourself, or ask the administrator to ";

std::string baseName(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::string Manager::systemEntryPath() const {
  const std::string own = applicationsDir();
  for (const std::string& dir : dataDirs) {
    const std::string apps = base::JoinPath({dir, "applications"});
    if (apps == own) continue;
    std::string path = base::JoinPath({apps, kDesktopFileID});
    if (system::fileExists(path)) return path;
  }
  return "";
}

bool Manager::HasSystemHandler() const { return !systemEntryPath().empty(); }

SystemEntry Manager::systemEntry(const std::string& executablePath) const {
  SystemEntry e;
  e.path = systemEntryPath();
  if (e.path.empty()) return e;
  e.folder = e.path.substr(0, e.path.rfind('/'));

  const std::string where = "The system-wide handler " + e.path;
  Result<std::string> content = system::readFile(e.path);
  if (!content.ok()) {
    e.problem = "Could not read the system-wide handler: " + content.err.message();
    return e;
  }
  std::optional<std::string> program = desktopEntryProgram(content.value);
  if (!program || program->empty()) {
    e.problem = where + " names no program to run." + std::string(kWhatToDo) + "fix or remove it.";
    return e;
  }
  // A bare name is started from the session's PATH, as the desktop would.
  Result<std::string> found = lookPath(*program);
  e.program = found.ok() ? found.value : *program;
  if (!found.ok()) {
    e.problem = where + " runs " + e.program + ", which is not there." + std::string(kWhatToDo) +
                "reinstall FolderBeacon or remove that entry.";
  } else if (!status::SameExecutable(url_parser::Platform::kPosix, e.program, executablePath) &&
             baseName(e.program) != "folderbeacon") {
    e.problem =
        where + " runs " + e.program + ", not FolderBeacon." + std::string(kWhatToDo) + "remove that entry.";
  }
  return e;
}

}  // namespace folderbeacon::platform::linux_manager
