// The SMB servers a desktop already uses, read from the texts that record
// them: the user's file-manager bookmarks, the administrator's list and the
// system's mounts. Pure functions over byte strings; each returns the server
// names in the order they appear, as written (compare them ignoring ASCII
// letter case), and skips what it cannot read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace folderbeacon::platform::linux_manager {

/// The servers of the smb:// URIs in GTK's bookmarks file: one "URI[ LABEL]"
/// per line.
std::vector<std::string> serversInGtkBookmarks(std::string_view text);

/// The servers of the smb:// URIs in the href attributes of KDE's
/// user-places.xbel.
std::vector<std::string> serversInXbel(std::string_view text);

/// The servers of the administrator's list (folderbeacon/servers in the
/// system's configuration folders): the first word of each good line, a
/// server alone or with the folder where its shares are mounted
/// (shares::ParseServerList).
std::vector<std::string> serversInList(std::string_view text);

/// The servers of the cifs and smb3 mounts in a mountinfo text
/// (/proc/self/mountinfo): their source is "//SERVER/SHARE...".
std::vector<std::string> serversInMountinfo(std::string_view text);

}  // namespace folderbeacon::platform::linux_manager
