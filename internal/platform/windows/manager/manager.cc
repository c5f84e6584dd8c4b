// Link mode on Windows: the item selected in Explorer, else the nearest
// existing folder; nothing on a share of a server this computer does not use
// yet, and no device, is ever touched.
#include "internal/platform/windows/manager/manager.h"

#include <windows.h>

#include "internal/base/path.h"
#include "internal/base/sys_error.h"
#include "internal/base/text.h"
#include "internal/base/win32.h"
#include "internal/shares/unc.h"
#include "internal/url_parser/url_parser.h"

namespace folderbeacon::platform::windows_manager {

namespace {

// Why nothing on `server` was touched, and how to make it known; `share`
// is the share to map, "\\SERVER\SHARE".
std::string whyNotTouched(const KnownServers& known, const std::string& server, const std::string& share) {
  std::string text =
      "FolderBeacon opens shares only on servers this computer already uses (a drive mapped to one of "
      "their shares, or the administrator's list), and even looking at a file on another makes Windows "
      "send your sign-in to it, so nothing on it was touched";
  if (const std::string similar = known.NearMiss(server); !similar.empty()) {
    text += " (" + base::Quote(similar) +
            " is known, but a full and a short server name count as different "
            "servers)";
  }
  return text + ": if you trust that server, map a network drive to " + share +
         " in Explorer, then follow the link again, or ask your administrator to add " + base::Quote(server) +
         " to FolderBeacon's list of servers (HKLM\\" + std::string(kServersKey) + ")";
}

// What a user reads when a hidden item is shown: Explorer selects it only
// when it shows hidden items, and otherwise shows its folder alone.
constexpr std::string_view kHiddenSummary = "FolderBeacon showed a hidden item";

// True when the shell may refuse `full` for its length: MAX_PATH counts its
// UTF-16 units and the terminating NUL.
bool longerThanMaxPath(const std::string& full) {
  const std::optional<std::wstring> wide = base::Widen(full);
  return wide && wide->size() >= MAX_PATH;
}

std::string shareRootOf(const url_parser::ShareLink& link) {
  return "\\\\" + link.server + "\\" + link.share;
}

// The lexical parent of a full path "X:\..." that is not a root: "X:\" for
// an element right below it.
std::string parentOf(const std::string& full) {
  const size_t slash = full.rfind('\\');
  if (slash == std::string::npos || slash <= 2) return full.substr(0, 3);
  return full.substr(0, slash);
}

}  // namespace

std::optional<std::string> NetworkServerOf(std::string_view path) {
  if (path.size() < 2 || !base::IsWindowsSeparator(path[0]) || !base::IsWindowsSeparator(path[1]))
    return std::nullopt;
  const std::string_view rest = path.substr(2);
  size_t end = 0;
  while (end < rest.size() && !base::IsWindowsSeparator(rest[end])) ++end;
  return std::string(rest.substr(0, end));
}

Error Manager::OpenTarget(const std::string& path) const {
  if (base::HasNul(path))
    return Error::New(base::QuotePath(path) + " holds a NUL byte, which no file name can");
  const std::optional<std::wstring> wide = base::Widen(path);
  if (!wide)
    return Error::New(base::QuotePath(path) + " holds bytes that are not UTF-8, which no file name can");
  // Before anything touches the path: a file call on \\SERVER\... connects.
  // A share that a link may name reaches OpenShare; a network path here is
  // one that the share rules refused.
  if (const std::optional<std::string> server = NetworkServerOf(path); server == "?" || server == ".") {
    return Error::New(base::QuotePath(path) + " is a device path, not a file or folder: it is not shown");
  } else if (server) {
    const KnownServers known = knownServers();
    if (!known.Knows(*server)) {
      return Error::New(base::QuotePath(path) + " is on the server " + base::Quote(*server) + ". " +
                        whyNotTouched(known, *server, "\\\\" + *server));
    }
    return Error::New(base::QuotePath(path) + " is on the server " + base::Quote(*server) +
                      " but names no share that a link may name (\\\\SERVER\\SHARE, with no user name or "
                      "port): it is not shown");
  }
  // A bare drive is its root here, not the current folder that Windows
  // keeps for it, which a link cannot know.
  const bool bareDrive = url_parser::looksLikeWindowsDrive(path);
  const Result<std::string> full = base::FullPathName(bareDrive ? *wide + L"\\" : *wide, path);
  if (!full.ok()) return full.err;
  // "C:\dir\NUL" or "COM1" becomes "\\.\NUL", "\\.\COM1".
  if (NetworkServerOf(full.value)) {
    return Error::New(base::QuotePath(path) + " names a device, not a file or folder: it is not shown");
  }
  if (const std::optional<std::uint32_t> attributes = shell.attributes(full.value)) {
    Error shown = shell.showSelected(full.value);
    if (!shown.ok() && longerThanMaxPath(full.value)) return showAboveLongPath(path, full.value, shown);
    if (shown.ok() && (*attributes & FILE_ATTRIBUTE_HIDDEN) != 0) {
      // One that cannot be told changes nothing: the item is shown.
      shell.tell(
          std::string(kHiddenSummary),
          base::QuotePath(path) +
              " is hidden: Explorer selects it only while it shows hidden items (\"Hidden items\" in its "
              "View menu), and otherwise shows its folder with nothing selected");
    }
    return shown;
  }

  // Only a folder that exists as one is shown in its place: the shell call
  // opens a folder window whatever it is given, and never runs a file.
  std::string dir = full.value;
  do {
    dir = parentOf(dir);
    const std::optional<std::uint32_t> attributes = shell.attributes(dir);
    if (attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return shell.showSelected(dir);
  } while (dir.size() > 3);
  return Error::New(base::QuotePath(path) + " does not exist, and neither does any folder above it");
}

Error Manager::showAboveLongPath(const std::string& path, const std::string& full,
                                 const Error& refused) const {
  std::string dir = full;
  while (dir.size() > 3) {
    dir = parentOf(dir);
    if (shell.showSelected(dir).ok()) {
      return Error::New(base::QuotePath(path) + " is not selected: the shell takes no path of " +
                        std::to_string(base::Widen(full)->size()) + " characters (Windows' limit is " +
                        std::to_string(MAX_PATH - 1) + "), so Explorer shows " + base::QuotePath(dir) +
                        ", the deepest folder above it that the shell takes");
    }
  }
  return refused;
}

Error Manager::OpenShare(const url_parser::ShareLink& link) const {
  const KnownServers known = knownServers();
  if (!known.Knows(link.server)) {
    return Error::New("the share " + base::Quote(link.share) + " on the server " + base::Quote(link.server) +
                      " is not opened: " + whyNotTouched(known, link.server, shareRootOf(link)));
  }
  return showOnShare(link);
}

Error Manager::showOnShare(const url_parser::ShareLink& link) const {
  const std::string path = shares::UNCPathOf(link);
  if (base::HasNul(path))
    return Error::New(base::QuotePath(path) + " holds a NUL byte, which no file name can");
  if (!base::Widen(path)) {
    return Error::New(base::QuotePath(path) + " holds bytes that are not UTF-8, which no file name can");
  }
  if (shell.attributes(path)) return shell.showSelected(path);
  // Up to the share and never above it: \\SERVER alone is no folder.
  const std::string root = shareRootOf(link);
  std::string dir = path;
  while (dir.size() > root.size()) {
    dir.resize(dir.rfind('\\'));
    const std::optional<std::uint32_t> attributes = shell.attributes(dir);
    if (attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return shell.showSelected(dir);
  }
  return Error::New(base::QuotePath(path) +
                    " does not exist, and neither does any folder above it on the share " + root);
}

Error Manager::Notify(const std::string& summary, const std::string& body) const {
  return shell.tell(summary, body);
}

Manager New() {
  Manager m;
  m.shell = RealShell();
  m.registry = RealRegistry();
  m.network = system::RealNetwork();
  return m;
}

}  // namespace folderbeacon::platform::windows_manager
