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

/// The rules a link is read by: the slash rules, or the Windows rules, which
/// know drive letters, backslashes and UNC paths.
enum class Platform { kPosix, kWindows };

/// A file on a network share, named the way the UNC path \\SERVER\SHARE\REST
/// names it. `rest` is relative, "/"-separated and clean ("" for the share
/// itself).
struct ShareLink {
  std::string server;
  std::string share;
  std::string rest;
  bool operator==(const ShareLink&) const = default;
};

/// What a link names: its local path under one platform's rules and, where
/// the link names one, the share.
struct Target {
  std::string path;
  std::optional<ShareLink> share;
};

/// `link` read once. The share, the same for both platforms, is there when
/// the Windows rules read the link as a UNC path \\SERVER\SHARE[\REST]
/// whose SERVER is a plain host name, SHARE is neither empty, "." nor "..",
/// and the link carried no user information (a port leaves a colon in
/// SERVER), and the slash rules read it as exactly /SERVER/SHARE/REST: a
/// link whose ".." climbs out of the share under the slash rules is the
/// local path they read.
Result<Target> ParseLink(std::string_view link, Platform platform);

/// `ParseFolderBeaconURLForOS(link, "linux")`.
Result<std::string> ParseFolderBeaconURL(std::string_view link);

/// ParseLink's path under the rules of `os`: "windows" (exactly) selects the
/// Windows rules; any other name the slash rules.
Result<std::string> ParseFolderBeaconURLForOS(std::string_view link, std::string_view os);

/// ParseLink's share of `link` (read under either platform's rules).
std::optional<ShareLink> ShareLinkOf(std::string_view link);

/// The route for a "//" link that the URL parse rejected. `rest` is the link
/// after its 13-byte prefix.
Result<std::string> parseFolderBeaconURLFallback(std::string_view rest, Platform platform);

/// Host and path of a parsed URL as one path, not yet cleaned; the host
/// becomes the first directory (slash rules) or a drive or UNC server
/// (Windows rules).
std::string combineParsedPathParts(std::string_view host, std::string_view path, Platform platform);

/// `path` trimmed and normalised for `platform`; "empty path" when nothing
/// is left.
Result<std::string> normalizePath(std::string_view path, Platform platform);

/// True exactly for one ASCII letter followed by a colon ("C:").
bool looksLikeWindowsDrive(std::string_view text);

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
