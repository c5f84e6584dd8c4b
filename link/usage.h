// The usage text of folderbeacon-link.
#pragma once

#include <cstdio>

namespace folderbeacon::link {

/// Writes the usage text to `out`; write errors are ignored.
void writeUsage(std::FILE* out);

}  // namespace folderbeacon::link
