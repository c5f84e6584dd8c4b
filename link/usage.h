// The usage text of folderbeacon-link: the options this platform offers,
// in its own words (ThisPlatform()).
#pragma once

#include <cstdio>

namespace folderbeacon::link {

/// Writes the usage text to `out`; write errors are ignored.
void writeUsage(std::FILE* out);

}  // namespace folderbeacon::link
