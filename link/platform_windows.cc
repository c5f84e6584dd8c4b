// folderbeacon-link on Windows: a path on a drive mapped to a share, and a
// UNC path, get the share's link. The clipboard and the file managers'
// actions of the other platforms are not here.
#include <windows.h>

#include "internal/base/path.h"
#include "internal/base/sys_error.h"
#include "internal/base/text.h"
#include "internal/base/win32.h"
#include "internal/system/network.h"
#include "internal/url_parser/url_parser.h"
#include "link/platform.h"
#include "link/windows_link.h"

namespace folderbeacon::link {

namespace {

base::Error cannotLink(std::string_view arg, std::string_view reason) {
  return base::Error::New("cannot link " + base::QuotePath(arg) + ": " + std::string(reason));
}

base::Result<PathLink> linkOf(const std::string& arg, const system::Network& network) {
  if (base::HasNul(arg)) return {{}, cannotLink(arg, "it holds a NUL byte, which no file name can")};
  const std::optional<std::wstring> wide = base::Widen(arg);
  if (!wide) return {{}, cannotLink(arg, "it holds bytes that are not UTF-8")};
  // A bare drive is its root, as link mode reads it.
  const bool bareDrive = url_parser::looksLikeWindowsDrive(arg);
  const base::Result<std::string> full = base::FullPathName(bareDrive ? *wide + L"\\" : *wide, arg);
  if (!full.ok()) return {{}, cannotLink(arg, full.err.message())};
  base::Result<WindowsLink> link = LinkOfWindowsPath(full.value, network);
  if (!link.ok()) return {{}, link.err};
  PathLink made{std::move(link.value.link), std::move(link.value.name), full.value, base::Error()};
  // A file on a share is not looked at: that alone makes Windows contact the
  // server and offer it the user's sign-in.
  const bool onShare =
      full.value.size() >= 2 && base::IsSeparator(full.value[0]) && base::IsSeparator(full.value[1]);
  const std::optional<std::wstring> wideFull = base::Widen(full.value);
  if (!onShare && wideFull && GetFileAttributesW(wideFull->c_str()) == INVALID_FILE_ATTRIBUTES) {
    made.missing = base::Win32PathError("GetFileAttributes", full.value, GetLastError());
  }
  return {std::move(made), base::Error()};
}

}  // namespace

const LinkPlatform& ThisPlatform() {
  // Links only.
  static const LinkPlatform kWindows = {
      .shownIn = "files in Explorer",
      .pathsNote =
          "  A path on a drive mapped to a share, and a UNC path \\\\SERVER\\SHARE\\...,\n"
          "  get the share's link, which works for every colleague.\n",
      .strictUsage =
          "  --strict              Refuse paths that do not exist (a UNC path is not\n"
          "                        looked at: that would make Windows contact its server)\n"};
  return kWindows;
}

PathLinker SystemPathLinker(bool) {
  return [network = system::RealNetwork()](const std::string& arg) { return linkOf(arg, network); };
}

base::Error CopyToSystemClipboard(std::string_view) {
  return base::Error::New("no clipboard on this platform");
}

ActionReport RunActions(ActionOp, const std::string&) {
  return {{}, base::Error::New("no file-manager actions on this platform")};
}

}  // namespace folderbeacon::link
