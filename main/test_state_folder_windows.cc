/*
 * On Windows, ScopedStateFolder moves the state through LOCALAPPDATA instead.
 */
#include "main/test_state_folder.h"

namespace folderbeacon::main {

const char* const kStateFolderVariable = "LOCALAPPDATA";

}  // namespace folderbeacon::main
