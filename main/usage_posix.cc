#include "main/usage.h"

namespace folderbeacon::main {

// The package's paths; another install prefix holds the same files below its
// share/ (see the FILES of the manual page).
const char* const manual = "Manual: man folderbeacon, and /usr/share/doc/folderbeacon/README.md\n";

}  // namespace folderbeacon::main
