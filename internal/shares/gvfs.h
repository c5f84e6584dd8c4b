// GVfs's names for SMB shares: each share a user has mounted is a folder
// "smb-share:server=H,share=S[,KEY=VALUE...]" in that user's
// /run/user/UID/gvfs. Pure functions over byte strings.
#pragma once

#include <optional>
#include <string_view>

#include "internal/shares/server_name.h"
#include "internal/url_parser/url_parser.h"

namespace folderbeacon::shares {

using url_parser::ShareLink;

/// The server and share of a GVfs mount folder's `name` (no rest): its
/// type is "smb-share", it has server= and share= keys, the server is a
/// plain host name (url_parser::IsPlainHostName) and the share is neither
/// empty, "." nor "..". Keys may come in any order; other keys (port=,
/// user=, domain=) are dropped: a link names the share, not how one user
/// reaches it. Values are percent-decoded when that succeeds.
std::optional<ShareLink> ShareOfGvfsFolderName(std::string_view name);

/// The share that `path` is on when it lies in a GVfs SMB mount of any user:
/// /run/user/UID/gvfs/NAME[/REST] with UID all digits, or, when
/// `runtimeDir` (this user's XDG_RUNTIME_DIR, clean and absolute) is given,
/// RUNTIMEDIR/gvfs/NAME[/REST]; NAME read by ShareOfGvfsFolderName, REST
/// cleaned with url_parser::CleanShareRest. `path` is taken as it is (the
/// link parser cleans its paths).
std::optional<ShareLink> ShareOfGvfsPath(std::string_view path, std::string_view runtimeDir = "");

}  // namespace folderbeacon::shares
