/*
 * Names the variable through which ScopedStateFolder moves the state on POSIX systems.
 */
#include "main/test_state_folder.h"

namespace folderbeacon::main {

const char* const kStateFolderVariable = "XDG_RUNTIME_DIR";

}  // namespace folderbeacon::main
