// The link parser: turns a "folderbeacon:" link into a local path. Pure
// functions over byte strings; they read no files and keep no state.
//
// Three routes: "folderbeacon:" + text not starting with "//" is decoded once
// and normalised (plain); "folderbeacon://..." is parsed as a URL whose host
// and path are decoded a second time and combined (URL); a "//" link that
// the URL parse rejects is decoded once and taken as a path (fallback).
// Errors: "scheme is not folderbeacon", "empty path", and
// "invalid URL escape " + the quoted offending escape.
#pragma once

#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace folderbeacon::url_parser {

using base::Error;
using base::Result;

/// `ParseFolderBeaconURLForOS(link, "linux")`.
Result<std::string> ParseFolderBeaconURL(std::string_view link);

/// The local path that `link` names under the rules of `os`: "windows"
/// (exactly) selects drive letters, backslashes and UNC paths; any other
/// name the slash rules.
Result<std::string> ParseFolderBeaconURLForOS(std::string_view link, std::string_view os);

/// The route for a "//" link that the URL parse rejected. `rest` is the link
/// after its 13-byte prefix.
Result<std::string> parseFolderBeaconURLFallback(std::string_view rest, std::string_view os);

/// Host and path of a parsed URL as one path, not yet cleaned; the host
/// becomes the first directory (slash rules) or a drive or UNC server
/// ("windows").
std::string combineParsedPathParts(std::string_view host, std::string_view path, std::string_view os);

/// `path` trimmed and normalised for `os`; "empty path" when nothing is left.
Result<std::string> normalizePathForOS(std::string_view path, std::string_view os);

/// True exactly for one ASCII letter followed by a colon ("C:").
bool looksLikeWindowsDrive(std::string_view text);

/// `text` with each "%XX" replaced by its byte; fails with
/// "invalid URL escape " + the quoted "%" and up to two bytes after it.
Result<std::string> percentDecode(std::string_view text);

}  // namespace folderbeacon::url_parser
