/*
 * Gathers the SMB servers and share folders known to this machine into one LocalShares.
 * ConfigDirsOf turns the configuration variable's value into folders, which the caller hands to
 * ReadLocalShares together with the mountinfo path. ReadLocalShares takes the mounts first and
 * then each folder's list, and builds `folders` so that a search that stops at the first match
 * meets the more specific entry first.
 */
#include "internal/shares/local_shares.h"

#include <algorithm>
#include <string_view>

#include "internal/base/path.h"
#include "internal/system/files.h"

namespace folderbeacon::shares {

namespace {

// The whole of a small text file the administrator keeps; one that cannot
// be read counts as empty.
std::string readIfPresent(const std::string& path) {
  if (!path.starts_with('/')) return "";
  base::Result<std::string> text = system::readFile(path);
  return text.ok() ? text.value : "";
}

}  // namespace

std::vector<std::string> ConfigDirsOf(const char* value) {
  std::vector<std::string> dirs;
  const std::string_view list = value != nullptr ? value : "";
  // "/a:b:/c" gives {"/a", "/c"}. The last entry sets start to size + 1, which ends the loop; a
  // null or empty value runs it once and adds nothing.
  for (size_t start = 0; start <= list.size();) {
    size_t colon = list.find(':', start);
    if (colon == std::string_view::npos) colon = list.size();
    const std::string_view dir = list.substr(start, colon - start);
    if (dir.starts_with('/')) dirs.emplace_back(dir);
    start = colon + 1;
  }
  if (dirs.empty()) dirs = {"/etc/xdg"};
  return dirs;
}

LocalShares ReadLocalShares(const std::string& mountInfo, const std::vector<std::string>& configDirs) {
  LocalShares found;
  found.folders = ShareFoldersInMountinfo(readIfPresent(mountInfo));
  // A mount below another shows its own share there.
  std::stable_sort(
      found.folders.begin(), found.folders.end(),
      [](const ShareFolder& a, const ShareFolder& b) { return a.folder.size() > b.folder.size(); });
  // Only mounts are in `folders` here, already sorted: a mount point below another has the longer
  // path, so it comes first.
  for (const ShareFolder& mount : found.folders) found.servers.push_back(mount.server);
  // Held back until every list is read, so that a server line in an early folder doesn't come
  // before a share line in a later one.
  std::vector<ShareFolder> serverFolders;
  for (const std::string& dir : configDirs) {
    const std::string path = base::JoinPath({dir, "folderbeacon", "servers"});
    ServerList list = ParseServerList(readIfPresent(path));
    found.servers.insert(found.servers.end(), list.servers.begin(), list.servers.end());
    for (ShareFolder& folder : list.folders) {
      (folder.share.empty() ? serverFolders : found.folders).push_back(std::move(folder));
    }
    for (const std::string& problem : list.problems) found.problems.emplace_back(path + ", ").append(problem);
  }
  found.folders.insert(found.folders.end(), serverFolders.begin(), serverFolders.end());
  return found;
}

}  // namespace folderbeacon::shares
