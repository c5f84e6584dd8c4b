/*
 * Writes the help text of folderbeacon-link to a stream the caller picks.
 */
#include "link/usage.h"

namespace folderbeacon::link {

void writeUsage(std::FILE* out) {
  // The pieces join into one string, so each needs its own line break. Written with fputs, a "%"
  // would come out as it stands. The text is fixed, so a changed option has to be changed here
  // too.
  std::fputs(
      "folderbeacon-link - make folderbeacon: links that show local files in the file manager\n"
      "Usage: folderbeacon-link [options] PATH...\n"
      "  --html                Print <a href=\"LINK\">NAME</a> for each PATH\n"
      "  --markdown            Print [NAME](LINK) for each PATH\n"
      "  --copy                Also put the output on the clipboard\n"
      "  --strict              Refuse paths that do not exist\n"
      "  --uris                Each PATH is a file: or smb: URI, or an absolute path\n"
      "  --install-actions     Add \"Copy FolderBeacon link\" to the file managers\n"
      "  --uninstall-actions   Remove that action again\n"
      "  --list-actions        Tell where the action is installed\n"
      "  -h, --help            Show this text\n",
      out);
}

}  // namespace folderbeacon::link
