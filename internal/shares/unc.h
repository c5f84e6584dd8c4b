// Windows names a file on a network share by its UNC path,
// \\SERVER\SHARE\REST: read into a share link and written back. Pure
// functions over byte strings; they touch no file and no server.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/url_parser/url_parser.h"

namespace folderbeacon::shares {

/// The share that the UNC path `path` names: two separators ("\" or "/"),
/// a plain host name (url_parser::IsPlainHostName), a share that is neither
/// empty, "." nor "..", and the rest cleaned as url_parser::CleanShareRest
/// does ("..", which stops at the share). Nothing for any other path, such
/// as a device path (\\?\, \\.\) or a server alone.
std::optional<url_parser::ShareLink> ShareOfUNCPath(std::string_view path);

/// The UNC path of `share`: "\\SERVER\SHARE", then "\REST" unless the rest
/// is empty, every "/" of the rest written as "\".
std::string UNCPathOf(const url_parser::ShareLink& share);

}  // namespace folderbeacon::shares
