// Lexical path cleaning with "/" as the separator, without touching the file
// system. Shared by the link parser, the install paths, the comparison of
// executables and the choice of the folder to open.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace folderbeacon::base {

/// The shortest path equivalent to `path` by purely lexical processing: runs
/// of "/" collapsed, "." elements dropped, each ".." removed with the
/// non-".." element before it (a leading ".." kept in a relative path,
/// dropped after the root), no trailing "/" except for "/" itself, and "."
/// for an empty result.
std::string CleanPath(std::string_view path);

/// The non-empty `elements` joined with "/" and cleaned; "" when all are empty.
std::string JoinPath(const std::vector<std::string_view>& elements);

}  // namespace folderbeacon::base
