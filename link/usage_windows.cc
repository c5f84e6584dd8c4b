/*
 * Writes the whole help text as one fixed string, without asking ThisPlatform(). It defines the
 * same writeUsage as link/usage.cc, so a program can link only one of the two, and a changed
 * option must be edited here by hand.
 */
#include "link/usage.h"

namespace folderbeacon::link {

void writeUsage(std::FILE* out) {
  std::fputs(
      "folderbeacon-link - make folderbeacon: links that show files in Explorer\n"
      "Usage: folderbeacon-link [options] PATH...\n"
      "  A path on a drive mapped to a share, and a UNC path \\\\SERVER\\SHARE\\...,\n"
      "  get the share's link, which works for every colleague.\n"
      "  --html                Print <a href=\"LINK\">NAME</a> for each PATH\n"
      "  --markdown            Print [NAME](LINK) for each PATH\n"
      "  --strict              Refuse paths that do not exist (a UNC path is not\n"
      "                        looked at: that would make Windows contact its server)\n"
      "  -h, --help            Show this text\n",
      out);
}

}  // namespace folderbeacon::link
