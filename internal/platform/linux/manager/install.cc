// Installing and removing the handler: the launcher script, the desktop
// entry that runs it, and the MIME default that points at the entry.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/text.h"
#include "internal/platform/common/status/status.h"
#include "internal/platform/linux/manager/manager.h"
#include "internal/platform/linux/manager/tools.h"
#include "internal/system/files.h"

namespace folderbeacon::platform::linux_manager {

namespace {

// The directory that holds `path`, which is already clean.
std::string parentDir(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Lines joined with line feeds; an empty last element ends the text with one.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

// Characters that make an Exec argument need quotes: those that freedesktop's
// desktop entry format reserves, "%" and "=" as well, and the carriage
// return, which a string value may hold only escaped.
bool needsExecQuoting(std::string_view path) {
  return path.find_first_of(" \t\n\r\"'\\><~|&;$*?#()`%=") != std::string_view::npos;
}

// One install or uninstall at a time for a home directory: the lock is on
// the home itself, which exists anyway, so nothing is left behind. Where it
// cannot be taken (a file system without locks), the run goes on unlocked,
// as before there was a lock.
class InstallLock {
 public:
  explicit InstallLock(const std::string& homeDir) { lock_.lock(homeDir); }
  bool held() const { return lock_.held(); }

 private:
  system::DirectoryLock lock_;
};

// Lines split at line feeds only, as readLauncherTarget splits them.
bool hasMarkerLine(std::string_view content) {
  for (;;) {
    if (content.substr(0, kLauncherMarker.size()) == kLauncherMarker) return true;
    size_t end = content.find('\n');
    if (end == std::string_view::npos) return false;
    content.remove_prefix(end + 1);
  }
}

// True when `entry` is a desktop entry whose Exec key runs `launcher`: the
// form desktopEntryContent writes, or any other quoting of the same path.
bool entryRunsLauncher(std::string_view entry, std::string_view launcher) {
  std::optional<std::string> program = desktopEntryProgram(entry);
  return program && *program == launcher;
}

}  // namespace

std::string shellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\"'\"'";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

std::string launcherScriptContent(std::string_view executablePath) {
  return joinLines({
      "#!/bin/sh",
      std::string(kLauncherMarker) + std::string(executablePath),
      "exec " + shellQuote(executablePath) + " \"$1\"",
      "",
  });
}

// A path free of reserved characters is written bare, which every reader of
// desktop entries takes as it is; xdg-open's generic mode, in particular,
// cannot run a quoted program path. Otherwise the path is quoted as an Exec
// argument and then escaped as a string value, so `"`, "`", "$" and "\" reach
// the file as \\", \\`, \\$ and \\\\, "%" as "%%", and a line feed, tab or
// carriage return as \n, \t or \r.
std::string desktopExecArg(std::string_view path) {
  if (!needsExecQuoting(path)) return std::string(path);
  std::string out = "\"";
  for (char c : path) {
    switch (c) {
      case '"':
      case '`':
      case '$':
        out += "\\\\";
        out += c;
        break;
      case '\\': out += "\\\\\\\\"; break;
      case '%': out += "%%"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

std::string desktopEntryContent(std::string_view launcherPath) {
  return joinLines({
      "[Desktop Entry]",
      "Type=Application",
      "Name=FolderBeacon",
      "Exec=" + desktopExecArg(launcherPath) + " %u",
      "NoDisplay=true",
      "Terminal=false",
      "StartupNotify=true",
      "MimeType=" + std::string(kMimeType) + ";",
      "",
  });
}

Error Manager::registerDesktopFile() const {
  Outcome r = tryInOrder(*this, registerTools());
  if (r.succeeded) return {};
  if (!r.anyFound) return Error::New("no supported Linux registration command is available");
  return base::JoinedError(r.failures);
}

Error Manager::Install(const std::string& executablePath) const {
  Support support = supportStatus();
  if (support.level == status::SupportLevel::Unsupported) return Error::New(support.reason);

  // The marker line holds the path as it is, so a line feed in it would
  // start a new line of the script, which the shell would run.
  if (executablePath.find('\n') != std::string::npos) {
    return Error::New("executable path contains a line feed: " + base::Quote(executablePath));
  }

  const std::string desktopFile = desktopFilePath();
  const std::string launcher = launcherPath();
  if (Error err = system::makeDirAll(parentDir(desktopFile), system::Access::kEveryone); !err.ok())
    return err;
  if (Error err = system::makeDirAll(parentDir(launcher), system::Access::kEveryone); !err.ok()) return err;
  // Creating the directories is safe beside another run; the rest is not:
  // two registrations at once make xdg-mime lose other defaults.
  InstallLock lock(homeDir);
  if (lock.held()) {
    system::removeLeftoverTemporaries(launcher);
    system::removeLeftoverTemporaries(desktopFile);
  }
  if (Error err =
          system::replaceFile(launcher, launcherScriptContent(executablePath), system::Access::kExecutable);
      !err.ok())
    return err;
  if (Error err = system::replaceFile(desktopFile, desktopEntryContent(launcher), system::Access::kEveryone);
      !err.ok())
    return err;
  if (Error err = registerDesktopFile(); !err.ok()) return err;
  return refreshDesktopDatabase();
}

Error Manager::Uninstall() const {
  InstallLock lock(homeDir);
  const std::string desktopFile = desktopFilePath();
  const std::string launcher = launcherPath();
  if (lock.held()) {
    system::removeLeftoverTemporaries(launcher);
    system::removeLeftoverTemporaries(desktopFile);
  }
  std::vector<std::string> failures;
  Error err = system::removeIfOurs(
      desktopFile, [&](std::string_view entry) { return entryRunsLauncher(entry, launcher); },
      Error::New(
          "remove " + desktopFile +
          ": not a FolderBeacon desktop entry (its Exec line does not run the launcher), left in place"));
  const bool entryGone = err.ok();
  if (!err.ok()) failures.push_back(err.message());
  err = system::removeIfOurs(
      launcher, hasMarkerLine,
      Error::New("remove " + launcher +
                 ": not a FolderBeacon launcher script (no marker line), left in place"));
  if (!err.ok()) failures.push_back(err.message());
  // Once the entry is gone, the desktop database must no longer offer it.
  if (entryGone) {
    if (Error refresh = refreshDesktopDatabase(); !refresh.ok()) failures.push_back(refresh.message());
  }
  if (failures.empty()) return {};
  return base::JoinedError(failures);
}

}  // namespace folderbeacon::platform::linux_manager
