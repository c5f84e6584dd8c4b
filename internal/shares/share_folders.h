// Where the system and the administrator put SMB shares as local folders:
// the cifs and smb3 mounts of a mountinfo text (/proc/self/mountinfo), and
// the administrator's list of servers (folderbeacon/servers in the system's
// configuration folders), whose lines name servers and, optionally, where
// their shares are mounted. Pure functions over byte strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/url_parser/url_parser.h"

namespace folderbeacon::shares {

using url_parser::ShareLink;

/// A local folder that shows a share, or every share of a server.
struct ShareFolder {
  std::string server;
  /// "" for every share of the server, each in folder/SHARE.
  std::string share;
  /// The folder of the share that `folder` shows: relative and clean, ""
  /// for the share's root.
  std::string sub;
  /// Absolute and clean.
  std::string folder;
  bool operator==(const ShareFolder&) const = default;
};

/// The share folders of the cifs and smb3 mounts in a mountinfo text, in its
/// order. Each line reads "ID PARENT MAJ:MIN ROOT POINT OPTIONS [TAGS...] -
/// TYPE SOURCE SUPER-OPTIONS", its fields with blanks, tabs, line feeds and
/// backslashes written as a backslash and three octal digits. SOURCE is
/// "//SERVER/SHARE[/SUB]", SERVER a plain host name
/// (url_parser::IsPlainHostName) and SHARE neither empty, "." nor "..". ROOT
/// is the mount's root in the file system: the share's folder SUB/ROOT, or
/// ROOT itself when it already begins with SUB (the kernel mounts the share
/// at SUB and writes that as ROOT), so a bind mount of a folder of the share
/// shows that folder. A mount that a later line mounts over, at the same
/// point, is left out; so is every other type (nfs, fuse.gvfsd-fuse...).
std::vector<ShareFolder> ShareFoldersInMountinfo(std::string_view text);

/// The administrator's list, read: one entry per line, white space around
/// its words trimmed; blank lines and lines starting with "#" are skipped.
///   SERVER                a server the desktop may contact
///   SERVER FOLDER         \\SERVER\SHARE\REST is FOLDER/SHARE/REST here
///   SERVER/SHARE FOLDER   \\SERVER\SHARE\REST is FOLDER/REST here
/// SERVER is a plain host name, SHARE neither empty, "." nor "..", FOLDER
/// (the rest of the line, blanks inside kept) an absolute path, cleaned. A
/// line that is none of these is skipped and named in `problems`.
struct ServerList {
  /// Every server of a good line, in order, as written.
  std::vector<std::string> servers;
  /// The share lines, in order, then the server lines with a folder.
  std::vector<ShareFolder> folders;
  /// "line N: "TEXT": REASON" for each line skipped.
  std::vector<std::string> problems;
};
ServerList ParseServerList(std::string_view text);

/// The local path of `link` in `folder` when `folder` shows its share
/// (server and share compared ignoring ASCII letter case) and the link's
/// rest lies at or below the shown `sub` (elements compared the same way).
std::optional<std::string> LocalPathIn(const ShareFolder& folder, const ShareLink& link);

/// The folder that must exist for LocalPathIn's path to be there: `folder`,
/// or FOLDER/SHARE for every share of a server.
std::string ShareRootIn(const ShareFolder& folder, const ShareLink& link);

/// The share that the absolute, clean local `path` is on: by the first of
/// `folders` whose folder (for every share of a server: FOLDER/SHARE, SHARE
/// the next element, neither "." nor "..") is `path` or holds it. The rest
/// is `sub` and the path below that folder, cleaned with
/// url_parser::CleanShareRest.
std::optional<ShareLink> ShareOfLocalPath(std::string_view path, const std::vector<ShareFolder>& folders);

}  // namespace folderbeacon::shares
