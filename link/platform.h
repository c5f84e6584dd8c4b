// What folderbeacon-link asks of the platform it runs on: how a path
// argument becomes a link, which of the program's options the platform
// offers and the words of its usage text, the clipboard, and the file
// managers' actions.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "link/actions.h"

namespace folderbeacon::link {

/// What the program offers here beyond links for paths (nothing, unless
/// said), and the platform's own words in the usage text.
struct LinkPlatform {
  /// --copy: the output also on the clipboard (CopyToSystemClipboard).
  bool copy = false;
  /// --uris: an argument may be a file: or smb: URI.
  bool uris = false;
  /// --install-actions, --uninstall-actions, --list-actions (RunActions).
  bool actions = false;
  /// What the links show files in, ending the usage text's first line.
  std::string_view shownIn;
  /// Lines on the paths after the "Usage:" line, if any.
  std::string_view pathsNote;
  /// The usage lines of --strict.
  std::string_view strictUsage;
  /// The usage text's last line, naming the manual; empty where none is installed.
  std::string_view manual;
};

/// This platform's.
const LinkPlatform& ThisPlatform();

/// What a path argument becomes.
struct PathLink {
  std::string link;
  /// The name the HTML and Markdown forms show.
  std::string name;
  /// The full path, as the messages on a missing file name it.
  std::string path;
  /// Why the file is not there ("OP PATH: reason"); ok when it is, and for
  /// a file that exists only on a network share's server, which is not
  /// looked at.
  base::Error missing;
};

/// The link for one argument; the error is the whole message for the user
/// ("cannot link "PATH": REASON" and the like).
using PathLinker = std::function<base::Result<PathLink>(const std::string& arg)>;

/// The linker of this machine. What it reads once of the machine (the
/// shares mounted here) it reads when made. With `uris` (where the platform
/// offers it), an argument that does not begin with "/" is a file: or smb:
/// URI.
PathLinker SystemPathLinker(bool uris);

/// One output line of --copy and the link it is made from.
struct CopiedLink {
  /// The line as printed (the link, or its HTML or Markdown form).
  std::string line;
  std::string link;
  std::string name;
};

/// Puts the output `lines` on the desktop's clipboard, in their order; an
/// error where the platform has none (ThisPlatform().copy false).
base::Error CopyToSystemClipboard(const std::vector<CopiedLink>& lines);

/// Shows `text`, what the program wrote to its error output before failing,
/// where that output reaches nobody (a program started with no console);
/// nothing where it is read.
void TellUnreadErrors(const std::string& text);

enum class ActionOp { kInstall, kUninstall, kList };

/// Does `op` to the file managers' "Copy FolderBeacon link" (an installed
/// action runs `exe`); an error where the platform has no such actions
/// (ThisPlatform().actions false).
ActionReport RunActions(ActionOp op, const std::string& exe);

}  // namespace folderbeacon::link
