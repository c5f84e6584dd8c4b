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

#include <optional>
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

/// A file on a network share, named the way the UNC path \\SERVER\SHARE\REST
/// names it. `rest` is relative, "/"-separated and clean ("" for the share
/// itself).
struct ShareLink {
  std::string server;
  std::string share;
  std::string rest;
  bool operator==(const ShareLink&) const = default;
};

/// The share that `link` names: when the Windows rules read it as a UNC path
/// \\SERVER\SHARE[\REST] whose SERVER is a plain host name, SHARE is neither
/// empty, "." nor "..", and the link carried no user information (a port
/// leaves a colon in SERVER), and the slash rules read it as exactly
/// /SERVER/SHARE/REST: a link whose ".." climbs out of the share under the
/// slash rules is the local path they read. Nothing otherwise.
std::optional<ShareLink> ShareLinkOf(std::string_view link);

/// True for a server name a share link may carry: ASCII letters, digits,
/// "-", "." and "_" only, and not only dots.
bool IsPlainHostName(std::string_view name);

/// `rest`, a path inside a share (separated by "/" or backslashes), cleaned as if the
/// share were the root, without the leading "/": "" for the share itself.
std::string CleanShareRest(std::string_view rest);

/// `text` with each "%XX" replaced by its byte; fails with
/// "invalid URL escape " + the quoted "%" and up to two bytes after it.
Result<std::string> percentDecode(std::string_view text);

}  // namespace folderbeacon::url_parser
