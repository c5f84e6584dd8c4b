// smb:// URIs, the names the file managers give files on SMB shares:
// smb://[USER@]SERVER[:PORT]/SHARE/REST. Pure functions over byte strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/url_parser/url_parser.h"

namespace folderbeacon::shares {

using url_parser::ShareLink;

/// "smb://SERVER/SHARE/REST" ("smb://SERVER/SHARE" for the share itself),
/// share and rest escaped like the path of a file URI (base::EscapeURIPath).
/// Never a user or a port: the file manager asks for what it needs.
std::string SmbURI(const ShareLink& link);

/// The server of an smb:// URI (scheme in any letter case), its user and
/// port dropped and escapes decoded; nothing for another scheme or a server
/// that is not a plain host name (url_parser::IsPlainHostName).
std::optional<std::string> ServerOfSmbURI(std::string_view uri);

/// The file an smb:// URI names: its server as ServerOfSmbURI gives it, the
/// first element of its path, decoded, as the share (neither empty, "." nor
/// ".."), the rest decoded and cleaned with url_parser::CleanShareRest.
/// Query and fragment are dropped. Nothing when any of that fails.
std::optional<ShareLink> ShareOfSmbURI(std::string_view uri);

}  // namespace folderbeacon::shares
