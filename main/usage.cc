/*
 * Holds the version text and prints the usage text: a title with the version, the options, then
 * the platform's manual line.
 */
#include "main/usage.h"

namespace folderbeacon::main {

// The extern declaration in usage.h gives this const external linkage.
const char* const version = FOLDERBEACON_VERSION;

void writeUsage(std::FILE* out) {
  std::fprintf(out, "FolderBeacon %s - install/uninstall/check for folderbeacon:// protocol\n", version);
  std::fputs(
      "Usage:\n"
      "  --install     Install the folderbeacon:// protocol handler for the current user\n"
      "  --uninstall   Remove the folderbeacon:// protocol handler for the current user\n"
      "  --check       Print installation and support status for this executable\n"
      "  <folderbeacon://...>   Treat the first arg as an incoming protocol URL\n"
      "  (no args)     Start the interactive installer and status console\n",
      out);
  // fputs adds no newline, so a manual line must bring its own.
  std::fputs(manual, out);
}

}  // namespace folderbeacon::main
