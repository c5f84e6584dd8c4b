// The texts that link mode shows, as its tests expect them byte for byte.
#pragma once

#include <string>

namespace folderbeacon::main {

inline const std::string kFailed = "FolderBeacon could not show a link";
inline const std::string kShare = "FolderBeacon did not show a file on a network share";
inline const std::string kFlood = "FolderBeacon did not show some links";
inline const std::string kFloodBody =
    "Links arrived faster than a person follows them, so FolderBeacon held them back. A web page or a "
    "program may be opening links by itself. A link you follow after a short pause works again.";
inline const std::string kHeldBack =
    "link held back: links are arriving faster than a person follows them; follow it again in a moment\n";

}  // namespace folderbeacon::main
