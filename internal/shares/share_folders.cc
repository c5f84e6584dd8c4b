/*
 * Reads share folders out of mountinfo text and the administrator's list, and translates between
 * share links and local paths with them. Both readers produce ShareFolder entries, in which an
 * empty `share` stands for every share of the server. LocalPathIn goes from a link to a path
 * within one such entry; ShareOfLocalPath goes the other way and takes the first entry that fits,
 * so the order of the list decides. Links are matched ignoring ASCII letter case, local paths byte
 * for byte.
 */
#include "internal/shares/share_folders.h"

#include "internal/base/path.h"
#include "internal/base/text.h"
#include "internal/shares/server_name.h"

namespace folderbeacon::shares {

namespace {

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// mountinfo writes blanks, tabs, line feeds and backslashes in its fields as
// a backslash and three octal digits.
std::string unescapeMountField(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // Needs all three digits inside the field; otherwise the backslash is kept as it is. For \040
    // the sum is 0 << 6 | 4 << 3 | 0 = 32, a blank.
    if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
        isOctal(field[i + 3])) {
      out += char((field[i + 1] - '0') << 6 | (field[i + 2] - '0') << 3 | (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < line.size()) {
    const size_t end = line.find(' ', start);
    // Runs of blanks give no empty fields. With no further blank, `end` is npos and substr stops
    // at the end of the line.
    if (end != start) out.push_back(line.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// A share name becomes one element of a local path, so separators and the dot names are refused.
// The explicit length 3 keeps the NUL in the set of refused bytes.
bool validShareName(std::string_view share) {
  return !share.empty() && share != "." && share != ".." &&
         share.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// True when the relative, clean `path` is `top` or lies below it, elements
// compared ignoring ASCII letter case, as SMB compares names (and as
// SameServer compares server names); `below` is the part under `top`.
bool atOrBelow(std::string_view path, std::string_view top, std::string_view& below) {
  if (top.empty()) {
    below = path;
    return true;
  }
  // Folding ASCII case keeps the length, so the first top.size() bytes of `path` can be compared
  // and later cut off. With top "Q3", "q3/a" leaves "a", while "Q3x/a" fails the slash test
  // further down.
  if (path.size() < top.size() || !SameServer(path.substr(0, top.size()), top)) return false;
  if (path.size() == top.size()) {
    below = "";
    return true;
  }
  if (path[top.size()] != '/') return false;
  below = path.substr(top.size() + 1);
  return true;
}

// The part of the absolute, clean `path` below the absolute, clean `folder`
// (byte for byte, as local paths compare), or nothing.
std::optional<std::string_view> underFolder(std::string_view path, std::string_view folder) {
  // The root already ends in a slash, so the separator test below would look one byte too far: for
  // "/smb" it would find "s".
  if (folder == "/") return path.starts_with('/') ? std::optional(path.substr(1)) : std::nullopt;
  if (!path.starts_with(folder)) return {};
  if (path.size() == folder.size()) return std::string_view();
  if (path[folder.size()] != '/') return {};
  return path.substr(folder.size() + 1);
}

std::string joined(std::string_view dir, std::string_view rest) {
  std::string out(dir);
  if (rest.empty()) return out;
  if (!out.ends_with('/')) out += '/';
  out += rest;
  return out;
}

// `share` stays empty for mounts of other types, which still count because they can cover an
// earlier share mount.
struct Mount {
  std::string point;
  std::optional<ShareFolder> share;
};

// One mountinfo line: its mount point, and its share when it mounts one.
std::optional<Mount> readMountLine(std::string_view line) {
  const std::vector<std::string_view> f = fields(line);
  // The number of optional tags varies, so the "-" is searched for, from the field after the mount
  // options at the earliest. Finding it also proves that fields 3 and 4 exist.
  size_t dash = 5;
  while (dash < f.size() && f[dash] != "-") ++dash;
  if (dash >= f.size()) return {};
  Mount mount{unescapeMountField(f[4]), {}};
  if (dash + 2 >= f.size() || (f[dash + 1] != "cifs" && f[dash + 1] != "smb3")) return mount;
  const std::string source = unescapeMountField(f[dash + 2]);
  if (!source.starts_with("//") || !mount.point.starts_with('/')) return mount;
  std::string_view rest = std::string_view(source).substr(2);
  const std::string_view server = rest.substr(0, rest.find('/'));
  // The min covers a source without a further slash. For //fs/projects/Q3 this leaves
  // "projects/Q3", and the next cut leaves "Q3".
  rest.remove_prefix(std::min(rest.size(), server.size() + 1));
  const std::string_view share = rest.substr(0, rest.find('/'));
  rest.remove_prefix(std::min(rest.size(), share.size() + 1));
  if (!url_parser::IsPlainHostName(server) || !validShareName(share)) return mount;
  const std::string sub = url_parser::CleanShareRest(rest);
  const std::string root = url_parser::CleanShareRest(unescapeMountField(f[3]));
  // With sub "Q3", a root of /Q3/x already includes it and is taken as it is; a root of "/" cleans
  // to "" and gives "Q3" from the source.
  std::string_view ignored;
  const std::string shown =
      atOrBelow(root, sub, ignored) ? root : url_parser::CleanShareRest(sub + "/" + root);
  mount.share = ShareFolder{std::string(server), std::string(share), shown, base::CleanPath(mount.point)};
  return mount;
}

}  // namespace

std::vector<ShareFolder> ShareFoldersInMountinfo(std::string_view text) {
  std::vector<Mount> mounts;
  base::ForEachLine(text, [&](std::string_view line) {
    if (std::optional<Mount> mount = readMountLine(line)) mounts.push_back(std::move(*mount));
  });
  std::vector<ShareFolder> folders;
  for (size_t i = 0; i < mounts.size(); ++i) {
    if (!mounts[i].share) continue;
    bool hidden = false;
    // Later lines cover earlier ones at the same point, whatever their type. Moving the share out
    // leaves `point` intact, and entries before i aren't looked at again.
    for (size_t j = i + 1; j < mounts.size() && !hidden; ++j) hidden = mounts[j].point == mounts[i].point;
    if (!hidden) folders.push_back(std::move(*mounts[i].share));
  }
  return folders;
}

ServerList ParseServerList(std::string_view text) {
  ServerList list;
  std::vector<ShareFolder> serverFolders;
  size_t number = 0;
  base::ForEachLine(text, [&](std::string_view raw) {
    // Counted before blank lines and comments are skipped, so that problems name the line's place
    // in the file.
    ++number;
    const std::string_view line = base::TrimSpace(raw);
    if (line.empty() || line.front() == '#') return;
    const size_t blank = line.find_first_of(" \t");
    const std::string_view name = line.substr(0, blank);
    const std::string_view folder =
        blank == std::string_view::npos ? std::string_view() : base::TrimSpace(line.substr(blank));
    const size_t slash = name.find('/');
    const std::string_view server = name.substr(0, slash);
    const std::string_view share = slash == std::string_view::npos ? "" : name.substr(slash + 1);
    std::string problem;
    // The first failing test names the problem. "fs/" is refused for its empty share, so an empty
    // `share` in an accepted line always means a server line.
    if (!url_parser::IsPlainHostName(server)) {
      problem = "not a server name";
    } else if (slash != std::string_view::npos && !validShareName(share)) {
      problem = "not a share name";
    } else if (slash != std::string_view::npos && folder.empty()) {
      problem = "no folder where the share is mounted";
    } else if (!folder.empty() && !folder.starts_with('/')) {
      problem = "the folder is not an absolute path";
    }
    if (!problem.empty()) {
      list.problems.push_back("line " + std::to_string(number) + ": " + base::Quote(line) + ": " + problem);
      return;
    }
    // Also done for lines without a folder; a server named on two lines is listed twice.
    list.servers.emplace_back(server);
    if (folder.empty()) return;
    ShareFolder entry{std::string(server), std::string(share), "", base::CleanPath(folder)};
    (share.empty() ? serverFolders : list.folders).push_back(std::move(entry));
  });
  // Share lines go first, so that a server line for "/" doesn't claim paths that belong to a share
  // line.
  list.folders.insert(list.folders.end(), serverFolders.begin(), serverFolders.end());
  return list;
}

std::string ShareRootIn(const ShareFolder& folder, const ShareLink& link) {
  return folder.share.empty() ? joined(folder.folder, link.share) : folder.folder;
}

std::optional<std::string> LocalPathIn(const ShareFolder& folder, const ShareLink& link) {
  if (!SameServer(folder.server, link.server)) return {};
  // For a whole server the link's own share name becomes a folder name, so it is checked first:
  // ".." would step out of the folder. SameServer serves here as the plain case-folding
  // comparison.
  if (folder.share.empty() ? !validShareName(link.share) : !SameServer(folder.share, link.share)) return {};
  std::string_view below;
  if (!atOrBelow(link.rest, folder.sub, below)) return {};
  return joined(ShareRootIn(folder, link), below);
}

std::optional<ShareLink> ShareOfLocalPath(std::string_view path, const std::vector<ShareFolder>& folders) {
  for (const ShareFolder& folder : folders) {
    const std::optional<std::string_view> below = underFolder(path, folder.folder);
    if (!below) continue;
    if (!folder.share.empty()) {
      return ShareLink{folder.server, folder.share, url_parser::CleanShareRest(joined(folder.sub, *below))};
    }
    const std::string_view share = below->substr(0, below->find('/'));
    // A path at the server folder itself names no share, yet a later entry may still hold it, so
    // the search goes on.
    if (!validShareName(share)) continue;
    const std::string_view rest = below->substr(std::min(below->size(), share.size() + 1));
    return ShareLink{folder.server, std::string(share), url_parser::CleanShareRest(rest)};
  }
  return {};
}

}  // namespace folderbeacon::shares
