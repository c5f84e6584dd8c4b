// Revealing a file on a network share. A link names a share by server and
// share; the desktop reaches it through a system mount at /SERVER/SHARE,
// where the system or the administrator mounts it (a cifs mount, the
// administrator's list), through the user's GVfs mount of it, or through
// the file manager, which
// mounts it with its own dialog when asked for smb://SERVER/SHARE/REST. That
// last way makes the desktop contact the server, so it is taken only for a
// server the desktop already uses: a link from a web page must not make it
// contact (and offer a password to) a server of the page's choosing.
#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "internal/base/path.h"
#include "internal/base/sys_error.h"
#include "internal/base/text.h"
#include "internal/platform/linux/manager/known_servers.h"
#include "internal/platform/linux/manager/manager.h"
#include "internal/platform/linux/manager/tools.h"
#include "internal/shares/gvfs.h"
#include "internal/shares/local_shares.h"
#include "internal/shares/server_name.h"
#include "internal/shares/smb_uri.h"
#include "internal/system/files.h"

namespace folderbeacon::platform::linux_manager {

using url_parser::ShareLink;

namespace {

// The value of environment variable `name` when it is an absolute path, the
// only kind the XDG base directory rules accept; else "".
std::string absoluteEnv(const char* name) {
  const char* value = getenv(name);
  return (value != nullptr && value[0] == '/') ? value : "";
}

// The whole of a small text file the user or the administrator keeps; one
// that cannot be read counts as empty.
std::string readIfPresent(const std::string& path) {
  if (path.empty() || path.front() != '/') return "";
  base::Result<std::string> text = system::readFile(path);
  return text.ok() ? text.value : "";
}

bool anySameServer(const std::vector<std::string>& servers, std::string_view server) {
  return std::any_of(servers.begin(), servers.end(),
                     [&](const std::string& s) { return shares::SameServer(s, server); });
}

std::string withRest(std::string dir, const ShareLink& link) {
  if (!link.rest.empty()) dir += "/" + link.rest;
  return dir;
}

}  // namespace

SharePlaces SharePlacesFromEnvironment(const std::string& homeDir) {
  SharePlaces p;
  p.runtimeDir = absoluteEnv("XDG_RUNTIME_DIR");
  p.configHome = absoluteEnv("XDG_CONFIG_HOME");
  if (p.configHome.empty()) p.configHome = base::JoinPath({homeDir, ".config"});
  p.dataHome = absoluteEnv("XDG_DATA_HOME");
  if (p.dataHome.empty()) p.dataHome = base::JoinPath({homeDir, ".local", "share"});
  p.configDirs = shares::ConfigDirsOf(getenv("XDG_CONFIG_DIRS"));
  p.uid = getuid();
  return p;
}

std::string otherUsersRuntimeDir(std::string_view path, uid_t uid) {
  const std::string cleaned = base::CleanPath(path);
  for (std::string_view root : {"/run/user/", "/var/run/user/"}) {
    if (!cleaned.starts_with(root)) continue;
    const std::string_view rest = std::string_view(cleaned).substr(root.size());
    const std::string_view owner = rest.substr(0, rest.find('/'));
    if (owner != std::to_string(uid)) return std::string(root) + std::string(owner);
  }
  return "";
}

std::optional<ShareLink> Manager::ShareOfPath(const std::string& path) const {
  return shares::ShareOfGvfsPath(path, base::CleanPath(sharePlaces.runtimeDir));
}

std::vector<std::pair<std::string, ShareLink>> Manager::gvfsShareMounts() const {
  std::vector<std::pair<std::string, ShareLink>> mounts;
  if (sharePlaces.runtimeDir.empty() || base::HasNul(sharePlaces.runtimeDir)) return mounts;
  const std::string gvfs = base::JoinPath({sharePlaces.runtimeDir, "gvfs"});
  DIR* dir = opendir(gvfs.c_str());
  if (dir == nullptr) return mounts;
  while (const dirent* entry = readdir(dir)) {
    if (std::optional<ShareLink> share = shares::ShareOfGvfsFolderName(entry->d_name)) {
      mounts.emplace_back(gvfs + "/" + entry->d_name, std::move(*share));
    }
  }
  closedir(dir);
  std::sort(mounts.begin(), mounts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return mounts;
}

shares::LocalShares Manager::localShares() const {
  return shares::ReadLocalShares(sharePlaces.mountInfo, sharePlaces.configDirs);
}

bool Manager::knowsServer(std::string_view server) const {
  for (const auto& [dir, share] : gvfsShareMounts()) {
    if (shares::SameServer(share.server, server)) return true;
  }
  if (anySameServer(serversInMountinfo(readIfPresent(sharePlaces.mountInfo)), server)) return true;
  const std::string gtkBookmarks = base::JoinPath({sharePlaces.configHome, "gtk-3.0", "bookmarks"});
  if (anySameServer(serversInGtkBookmarks(readIfPresent(gtkBookmarks)), server)) return true;
  const std::string kdePlaces = base::JoinPath({sharePlaces.dataHome, "user-places.xbel"});
  if (anySameServer(serversInXbel(readIfPresent(kdePlaces)), server)) return true;
  for (const std::string& dir : sharePlaces.configDirs) {
    const std::string list = base::JoinPath({dir, "folderbeacon", "servers"});
    if (anySameServer(serversInList(readIfPresent(list)), server)) return true;
  }
  return false;
}

bool Manager::fileManagerIsThunar() const {
  if (!hasCommand("gdbus")) return false;
  tryInOrder(*this, startFileManagerTools());
  const Outcome fileManager = tryInOrder(*this, nameOwnerTools("org.freedesktop.FileManager1"));
  if (!fileManager.succeeded || fileManager.output.empty()) return false;
  const Outcome thunar = tryInOrder(*this, nameOwnerTools("org.xfce.FileManager"));
  return thunar.succeeded && thunar.output == fileManager.output;
}

Error Manager::revealThroughThunar(const ShareLink& link) const {
  // Only the share's root: LaunchFiles opens a file it is given with its
  // application, and a share is always a folder.
  const std::string root = shares::SmbURI({link.server, link.share, ""}) + "/";
  const Outcome launch = tryInOrder(*this, thunarLaunchTools(root, startupID));
  if (!launch.succeeded) return base::JoinedError(launch.failures);
  // Without a runtime folder GVfs's mounts cannot be seen: the share's
  // window is all there is to give.
  if (sharePlaces.runtimeDir.empty()) return {};
  // The dialog waits for the user; once they connect, GVfs's folder for the
  // share appears and the file can be shown selected.
  const auto deadline = std::chrono::steady_clock::now() + shareMountWait;
  for (;;) {
    for (const auto& [dir, share] : gvfsShareMounts()) {
      if (shares::SameShare(share, link)) return OpenTarget(withRest(dir, link));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      // Cancelled, or never asked: Thunar does not mount again a share it
      // saw unmounted before.
      return Error::New("the share " + base::Quote(link.share) + " on the server " +
                        base::Quote(link.server) + " was not connected in time: connect to " +
                        shares::SmbURI({link.server, link.share, ""}) +
                        " in your file manager, then follow the link again");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

Error Manager::OpenShare(const ShareLink& link) const {
  // An administrator's mount, autofs map or symbolic link at /SERVER/SHARE,
  // or a local file that a "//" link names with its first folder as the
  // host: the link's own path, exactly as for any other link.
  const std::string local = "/" + link.server + "/" + link.share;
  if (system::fileExists(local)) return OpenTarget(withRest(local, link));

  // Where the system mounts the share now, or where the administrator says
  // it is mounted (autofs mounts it when its folder is first looked at).
  for (const shares::ShareFolder& folder : localShares().folders) {
    const std::optional<std::string> path = shares::LocalPathIn(folder, link);
    if (path && system::fileExists(shares::ShareRootIn(folder, link))) return OpenTarget(*path);
  }

  for (const auto& [dir, share] : gvfsShareMounts()) {
    if (shares::SameShare(share, link)) return OpenTarget(withRest(dir, link));
  }

  const std::string shareURI = shares::SmbURI({link.server, link.share, ""});
  if (!knowsServer(link.server)) {
    // A local folder, a mount point or an autofs root /SERVER: the link is
    // the local path it reads as, exactly as any other link, down to the
    // nearest folder that exists.
    if (system::fileExists("/" + link.server)) return OpenTarget(withRest(local, link));
    return Error::New("the share " + base::Quote(link.share) + " on the server " + base::Quote(link.server) +
                      " is not connected, and FolderBeacon connects only to servers this desktop already "
                      "uses: if you trust that server, connect to " +
                      shareURI +
                      " once in your file manager (type it into the location bar), then follow the link "
                      "again, or ask your administrator to add " +
                      base::Quote(link.server) + " to FolderBeacon's list of servers");
  }
  if (fileManagerIsThunar()) return revealThroughThunar(link);
  const std::string uri = shares::SmbURI(link);
  const Outcome reveal = tryInOrder(*this, revealTools(uri, startupID));
  if (reveal.succeeded) {
    endStartupSequence();
    return {};
  }
  if (!reveal.anyFound) {
    return Error::New("cannot ask the file manager to show " + uri +
                      ": neither gdbus nor dbus-send is available");
  }
  return base::JoinedError(reveal.failures);
}

}  // namespace folderbeacon::platform::linux_manager
