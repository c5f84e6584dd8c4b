#include "main/usage.h"

namespace folderbeacon::main {

// The zip and the MSI carry the manual as README-Windows.md; the usage text
// names none.
const char* const manual = "";

}  // namespace folderbeacon::main
