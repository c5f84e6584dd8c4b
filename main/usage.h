// The program's version and usage text.
#pragma once

#include <cstdio>

namespace folderbeacon::main {

/// The version text; "dev" unless the build sets FOLDERBEACON_VERSION.
extern const char* const version;

/// The usage text's last line, naming the manual; empty where none is installed.
extern const char* const manual;

/// Writes the usage text to `out`; write errors are ignored.
void writeUsage(std::FILE* out);

}  // namespace folderbeacon::main
