// Revealing a target: ask the file manager over the session bus to show the
// item, or, when the folder that holds it is missing too, to open the
// nearest existing folder (gdbus, else dbus-send); failing that, open the
// nearest existing folder (xdg-open, else gio open). Only exit statuses
// count; output is discarded. The launcher's startup id goes with ShowItems
// or ShowFolders; the openers find it where the launcher left it, in the
// environment they inherit, and use it there.
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal/base/path.h"
#include "internal/base/sys_error.h"
#include "internal/base/text.h"
#include "internal/base/uri.h"
#include "internal/platform/linux/manager/manager.h"
#include "internal/platform/linux/manager/tools.h"

namespace folderbeacon::platform::linux_manager {

namespace {

// stat(2) with symbolic links followed; a path holding NUL cannot be asked
// about without truncating it, so it is no directory.
bool isDirectory(const std::string& path) {
  if (base::HasNul(path)) return false;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The lexical parent of a cleaned path that is neither "/" nor ".": "/" for
// an element right below the root, "." for a relative path of one element.
std::string parentOf(const std::string& dir) {
  const size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return dir.substr(0, slash);
}

// True when the folder that lexically holds `path` is a directory now, or
// `path` has nothing above it ("/", ".").
bool holderExists(const std::string& path) {
  const std::string cleaned = base::CleanPath(path);
  return cleaned == "/" || cleaned == "." || isDirectory(parentOf(cleaned));
}

// What the file manager is asked to show for `path`. An item in a folder
// that exists, missing or not, goes to ShowItems as itself: all five file
// managers show that folder (Thunar answers a missing item with an error,
// and the folder fallback opens the folder). Under a folder that is missing
// too, Nautilus, Nemo, Caja and Dolphin answer ShowItems with an error
// dialog, so the file manager is asked instead to open the nearest existing
// folder with ShowFolders, which all five do without one: the same window as
// the folder fallback and as a missing file in that folder, with the startup
// id. ShowItems of that folder would show its parent, one step further from
// where the item was. Only local paths are looked at (stat(2)): a share's
// files are among them only while it is mounted.
std::vector<Attempt> fileManagerTools(const std::string& path, const std::string& startupID) {
  if (!holderExists(path)) {
    const Result<std::string> dir = fallbackDirectory(path);
    if (dir.ok()) return showFolderTools(targetToFileURI(dir.value), startupID);
  }
  return revealTools(targetToFileURI(path), startupID);
}

}  // namespace

std::string targetToFileURI(std::string_view path) {
  if (path.empty()) return "file:";
  if (path == "*") return "file://*";
  return "file://" + base::EscapeURIPath(path);
}

Result<std::string> fallbackDirectory(const std::string& path) {
  // Only a folder that exists as one is handed on: the openers open whatever
  // they get with its default application, so a file, or a folder that could
  // appear as a file a moment later, must never reach them.
  std::string dir = base::CleanPath(path);
  while (dir != "/" && dir != "." && !isDirectory(dir)) dir = parentOf(dir);
  if (dir.starts_with('/')) return {dir, {}};
  // Absolute, so that neither opener can read it as an option or a URL.
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return {"", base::PathError("getwd", ".", errno)};
  std::string absolute = base::JoinPath({cwd, dir});
  free(cwd);
  return {absolute, {}};
}

// GNOME Files 43, Caja and the folder openers ignore the id, and the desktop
// would keep its sequence for 15 s or more; ending one that the file manager
// already ended changes nothing.
void Manager::endStartupSequence() const {
  if (!startupID.empty() && endStartup) endStartup(startupID);
}

Error Manager::OpenTarget(const std::string& path) const {
  // Another user's private folder is theirs even to name: not even its
  // parent is opened for a path in it.
  if (const std::string other = otherUsersRuntimeDir(path, sharePlaces.uid); !other.empty()) {
    return Error::New(base::Quote(path) + " is in another user's private folder " + base::Quote(other));
  }
  Outcome reveal = tryInOrder(*this, fileManagerTools(path, startupID));
  if (reveal.succeeded) {
    endStartupSequence();
    return {};
  }
  std::vector<std::string> failures = std::move(reveal.failures);
  const Result<std::string> dir = fallbackDirectory(path);
  if (!dir.ok()) {
    failures.push_back(dir.err.message());
  } else {
    Outcome open = tryInOrder(*this, openFolderTools(dir.value));
    if (open.succeeded) {
      endStartupSequence();
      return {};
    }
    failures.insert(failures.end(), open.failures.begin(), open.failures.end());
  }
  if (failures.empty()) return Error::New("no supported Linux file-manager commands are available");
  return base::JoinedError(failures);
}

}  // namespace folderbeacon::platform::linux_manager
