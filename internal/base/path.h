// Lexical path rules, without touching the file system: cleaning with "/" as
// the separator (shared by the link parser, the install paths, the
// comparison of executables and the choice of the folder to open), the
// separators and absolute form of this platform's paths, and those of
// Windows paths, which every build reads in links and UNC names.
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

/// Whether `c` separates the elements of a path on this platform: "/", and
/// on Windows also "\".
bool IsSeparator(char c);

/// Whether `path` is read against no current folder or drive on this
/// platform: "/..."; on Windows as IsWindowsAbsolutePath.
bool IsAbsolutePath(std::string_view path);

/// Whether `c` separates the elements of a Windows path: "\" or "/".
bool IsWindowsSeparator(char c);

/// Whether the Windows `path` is absolute: a drive letter, ":" and a
/// separator ("C:\..."), or two separators (a UNC path "\\SERVER\...").
bool IsWindowsAbsolutePath(std::string_view path);

}  // namespace folderbeacon::base
