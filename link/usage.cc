/*
 * Assembles the help text piece by piece on the given stream, in the order of the calls. Fixed
 * wording alternates with text from ThisPlatform(), whose flags decide whether the lines for
 * copying, URIs and actions appear.
 */
#include "link/usage.h"

#include <string_view>

#include "link/platform.h"

namespace folderbeacon::link {

namespace {

// Passes the length explicitly because a string_view need not end in a NUL; an empty view writes
// nothing.
void put(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

}  // namespace

void writeUsage(std::FILE* out) {
  const LinkPlatform& platform = ThisPlatform();
  put(out, "folderbeacon-link - make folderbeacon: links that show ");
  put(out, platform.shownIn);
  put(out,
      "\n"
      "Usage: folderbeacon-link [options] PATH...\n");
  // No line break is added around the platform's texts, so this one and strictUsage must end with
  // their own.
  put(out, platform.pathsNote);
  put(out,
      "  --html                Print <a href=\"LINK\">NAME</a> for each PATH\n"
      "  --markdown            Print [NAME](LINK) for each PATH\n");
  if (platform.copy) put(out, "  --copy                Also put the output on the clipboard\n");
  put(out, platform.strictUsage);
  if (platform.uris)
    put(out, "  --uris                Each PATH is a file: or smb: URI, or an absolute path\n");
  if (platform.actions) {
    put(out,
        "  --install-actions     Add \"Copy FolderBeacon link\" to the file managers\n"
        "  --uninstall-actions   Remove that action again\n"
        "  --list-actions        Tell where the action is installed\n");
  }
  put(out, "  -h, --help            Show this text\n");
  put(out, platform.manual);
}

}  // namespace folderbeacon::link
