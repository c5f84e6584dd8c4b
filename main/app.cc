#include "main/app.h"

namespace folderbeacon::main {

int Main(int, char**) { return 0; }

}  // namespace folderbeacon::main
