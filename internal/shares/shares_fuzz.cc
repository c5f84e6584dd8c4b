// libFuzzer entry for what a link or a file of the machine says about
// shares: GVfs mount names and paths (a link may name any user's), the
// mountinfo text and the administrator's list. Every input, as each of
// these, must be read without a memory fault, and the results must hold the
// readers' promises.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/path.h"
#include "internal/base/text.h"
#include "internal/shares/gvfs.h"
#include "internal/shares/share_folders.h"
#include "internal/url_parser/url_parser.h"

namespace {

namespace shares = folderbeacon::shares;
namespace up = folderbeacon::url_parser;
using shares::ShareFolder;
using up::ShareLink;

std::string_view gInput;

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken promise: %s\ninput: %s\n", what, folderbeacon::base::Quote(gInput).c_str());
  std::abort();
}

bool validShare(std::string_view share) { return !share.empty() && share != "." && share != ".."; }

bool cleanAbsolute(std::string_view path) {
  return path.starts_with('/') && folderbeacon::base::CleanPath(path) == path;
}

// What every share read from a name or a path is: a plain server, a share
// and a rest inside it.
void checkShare(const std::optional<ShareLink>& share) {
  if (!share) return;
  check(up::IsPlainHostName(share->server), "share with an odd server");
  check(validShare(share->share), "share with an odd share");
  check(up::CleanShareRest(share->rest) == share->rest, "share with a rest not clean");
}

void checkGvfs(std::string_view input) {
  const std::optional<ShareLink> named = shares::ShareOfGvfsFolderName(input);
  checkShare(named);
  if (named) {
    check(input.starts_with("smb-share:"), "GVfs name of another type");
    check(named->rest.empty(), "GVfs name with a rest");
  }
  constexpr std::string_view kRuntime = "/home/u/.xdg-runtime";
  for (const std::string& path : {std::string(input), "/run/user/1000/gvfs/" + std::string(input),
                                  std::string(kRuntime) + "/gvfs/" + std::string(input)}) {
    const std::optional<ShareLink> share = shares::ShareOfGvfsPath(path, kRuntime);
    checkShare(share);
    if (!share) continue;
    check(path.starts_with("/run/user/") || path.starts_with(kRuntime), "GVfs path outside a runtime folder");
    // The mount folder's own name says the same server and share.
    const size_t gvfs = path.find("/gvfs/");
    check(gvfs != std::string::npos, "GVfs path without its gvfs folder");
    const std::string_view name = std::string_view(path).substr(gvfs + 6);
    const std::optional<ShareLink> again = shares::ShareOfGvfsFolderName(name.substr(0, name.find('/')));
    check(again && shares::SameShare(*again, *share), "GVfs path and its name disagree");
    const std::optional<ShareLink> other = shares::ShareOfGvfsPath(path);
    check(!path.starts_with("/run/user/") || (other && *other == *share),
          "the runtime folder changed the share");
  }
}

// Every folder is one the reader may hand on: a plain server, a share name
// that is one path element (or none, for every share of the server), a
// clean sub-folder and a clean absolute folder; and the way back from the
// folder leads to it again.
void checkFolders(const std::vector<ShareFolder>& folders) {
  for (const ShareFolder& f : folders) {
    check(up::IsPlainHostName(f.server), "folder of an odd server");
    check(f.share.empty() || (validShare(f.share) && f.share.find('/') == std::string::npos),
          "folder of an odd share");
    check(up::CleanShareRest(f.sub) == f.sub, "folder with a sub-folder not clean");
    check(cleanAbsolute(f.folder), "folder not clean and absolute");
    const std::string path = f.share.empty() ? (f.folder == "/" ? "/s" : f.folder + "/s") : f.folder;
    const std::optional<ShareLink> back = shares::ShareOfLocalPath(path, {f});
    check(back.has_value(), "a folder's own path is on no share");
    checkShare(back);
    check(shares::LocalPathIn(f, *back) == path, "a folder's share leads elsewhere");
  }
}

// A link's file stays inside the folder that holds its share.
void checkLinkIn(const std::vector<ShareFolder>& folders, const ShareLink& link) {
  for (const ShareFolder& f : folders) {
    const std::optional<std::string> path = shares::LocalPathIn(f, link);
    if (!path) continue;
    const std::string root = shares::ShareRootIn(f, link);
    check(root.starts_with(f.folder), "share root outside its folder");
    check(*path == root || path->starts_with(root == "/" ? root : root + "/"),
          "file outside its share's folder");
    check(path->find("/../") == std::string::npos && !path->ends_with("/.."), "file path that climbs");
  }
}

// The share of a clean absolute path leads back to that path.
void checkPathBack(const std::vector<ShareFolder>& folders, std::string_view path) {
  const std::optional<ShareLink> share = shares::ShareOfLocalPath(path, folders);
  checkShare(share);
  // A backslash, which no SMB name holds, reads as a separator in a share.
  if (!share || !cleanAbsolute(path) || path.find('\\') != std::string_view::npos) return;
  bool back = false;
  for (const ShareFolder& f : folders) back = back || shares::LocalPathIn(f, *share) == path;
  check(back, "a path's share leads to no folder of it");
}

void checkLists(std::string_view input) {
  const std::vector<ShareFolder> mounts = shares::ShareFoldersInMountinfo(input);
  checkFolders(mounts);

  const shares::ServerList list = shares::ParseServerList(input);
  checkFolders(list.folders);
  for (const std::string& server : list.servers) check(up::IsPlainHostName(server), "list of an odd server");
  for (const ShareFolder& f : list.folders) check(f.sub.empty(), "list folder with a sub-folder");
  size_t lines = 0;
  for (size_t start = 0; start < input.size();) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = folderbeacon::base::TrimSpace(input.substr(start, end - start));
    lines += !line.empty() && line.front() != '#';
    start = end + 1;
  }
  check(list.servers.size() + list.problems.size() == lines, "a line neither read nor named");
  for (const std::string& problem : list.problems) check(problem.starts_with("line "), "odd problem");

  std::vector<ShareFolder> all = mounts;
  all.insert(all.end(), list.folders.begin(), list.folders.end());
  const std::string_view first = input.substr(0, input.find('\n'));
  checkPathBack(all, first);
  checkPathBack(all, folderbeacon::base::CleanPath("/" + std::string(first)));
  if (const std::optional<ShareLink> link = up::ShareLinkOf(first)) checkLinkIn(all, *link);
  if (const std::optional<ShareLink> link = up::ShareLinkOf("folderbeacon:" + std::string(first))) {
    checkLinkIn(all, *link);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gInput = std::string_view(reinterpret_cast<const char*>(data), size);
  checkGvfs(gInput);
  checkLists(gInput);
  return 0;
}
