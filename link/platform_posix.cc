// folderbeacon-link on Linux: a file on a share mounted by GVfs or by the
// system gets the share's link; the clipboard and the file managers' actions
// through the desktop's tools.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "internal/base/path.h"
#include "internal/base/sys_error.h"
#include "internal/base/text.h"
#include "internal/shares/gvfs.h"
#include "internal/shares/local_shares.h"
#include "internal/shares/smb_uri.h"
#include "link/clipboard.h"
#include "link/link.h"
#include "link/platform.h"

namespace folderbeacon::link {

namespace {

base::Result<std::string> workingDirectory() {
  std::string cwd(PATH_MAX, '\0');
  while (getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return {"", base::PathError("getwd", ".", errno)};
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(cwd.find('\0'));
  return {cwd, base::Error()};
}

/// Where this machine mounts shares.
struct ShareMounts {
  /// XDG_RUNTIME_DIR, cleaned, when it is absolute: where GVfs mounts this
  /// user's shares.
  std::string runtimeDir;
  /// Where the system mounts shares and where the administrator says they
  /// are mounted (shares::ReadLocalShares).
  std::vector<shares::ShareFolder> shareFolders;
};

ShareMounts readShareMounts() {
  ShareMounts mounts;
  if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    mounts.runtimeDir = base::CleanPath(runtime);
  }
  mounts.shareFolders =
      shares::ReadLocalShares("/proc/self/mountinfo", shares::ConfigDirsOf(getenv("XDG_CONFIG_DIRS")))
          .folders;
  return mounts;
}

// The link of a file on a network share, named by `what`.
base::Result<PathLink> shareLink(const url_parser::ShareLink& share, std::string_view what,
                                 std::string path) {
  base::Result<std::string> link = MakeShareLink(share, what);
  if (!link.ok()) return {{}, link.err};
  return {{std::move(link.value), std::string(ShareLinkName(share)), std::move(path), base::Error()}, {}};
}

// The link of a file that is on no share, by its absolute path.
base::Result<PathLink> localLink(const std::string& absolute) {
  base::Result<std::string> link = MakeLink(absolute);
  if (!link.ok()) return {{}, link.err};
  return {{std::move(link.value), std::string(LastElement(absolute)), absolute, base::Error()}, {}};
}

base::Result<PathLink> linkOfPath(const std::string& path, const ShareMounts& mounts) {
  std::string cwd;
  if (!base::IsAbsolutePath(path)) {
    base::Result<std::string> wd = workingDirectory();
    if (!wd.ok()) return {{}, base::Error::New("cannot link " + base::Quote(path) + ": " + wd.err.message())};
    cwd = wd.value;
  }
  const std::string absolute = AbsolutePath(path, cwd);
  // A GVfs mount folder is one user's, and only while mounted, and a share
  // mounted here is mounted elsewhere on other machines, if at all: the link
  // names the share instead, which every colleague reaches.
  std::optional<url_parser::ShareLink> share = shares::ShareOfGvfsPath(absolute, mounts.runtimeDir);
  if (!share) share = shares::ShareOfLocalPath(absolute, mounts.shareFolders);
  base::Result<PathLink> link = share ? shareLink(*share, absolute, absolute) : localLink(absolute);
  if (!link.ok()) return link;
  struct stat st;
  if (lstat(absolute.c_str(), &st) != 0) link.value.missing = base::PathError("lstat", absolute, errno);
  return link;
}

}  // namespace

const LinkPlatform& ThisPlatform() {
  // Every option: the desktop's tools reach the clipboard and the file
  // managers.
  static const LinkPlatform kLinux = {
      .copy = true,
      .uris = true,
      .actions = true,
      .shownIn = "local files in the file manager",
      .pathsNote = "",
      .strictUsage = "  --strict              Refuse paths that do not exist\n",
      .manual = "Manual: man folderbeacon-link, and /usr/share/doc/folderbeacon/docs/links.md\n"};
  return kLinux;
}

PathLinker SystemPathLinker(bool uris) {
  return [uris, mounts = readShareMounts()](const std::string& arg) -> base::Result<PathLink> {
    // An absolute path is no URI, and some file managers hand one over for
    // a local file where they give URIs for others.
    if (!uris || arg.starts_with('/')) return linkOfPath(arg, mounts);
    // The file managers name files on a share they have not mounted as
    // smb:// URIs; such a file exists only on the server, so there is
    // nothing here to check.
    if (std::optional<url_parser::ShareLink> share = shares::ShareOfSmbURI(arg)) {
      return shareLink(*share, arg, arg);
    }
    base::Result<std::string> path = PathFromFileURI(arg);
    if (!path.ok()) return {{}, path.err};
    return linkOfPath(path.value, mounts);
  };
}

base::Error CopyToSystemClipboard(const std::vector<CopiedLink>& lines) {
  std::string text;
  for (const CopiedLink& copied : lines) {
    if (!text.empty()) text += '\n';
    text += copied.line;
  }
  return CopyToClipboard(SystemClipboard(), text);
}

// The error output of a program that a file manager starts goes to the
// session's log, where it is looked for.
void TellUnreadErrors(const std::string&) {}

ActionReport RunActions(ActionOp op, const std::string& exe) {
  const Clipboard clipboard = SystemClipboard();
  const ActionPlaces places = PlacesFromEnvironment(clipboard.getenv);
  switch (op) {
    case ActionOp::kInstall: return InstallActions(places, exe, clipboard.lookPath);
    case ActionOp::kUninstall: return UninstallActions(places);
    case ActionOp::kList: break;
  }
  return ListActions(places);
}

}  // namespace folderbeacon::link
