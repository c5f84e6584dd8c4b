// Making "folderbeacon:" links from local paths, and writing them as HTML or
// Markdown. A link is "folderbeacon:" followed by the absolute path with
// every byte except the unreserved characters (A-Z a-z 0-9 - . _ ~) and "/"
// written as %XX: the link parser decodes that form exactly once, and
// browsers pass it on unchanged. A file on a network share gets the one
// link that names it for every colleague, on Linux and on Windows:
// "folderbeacon://SERVER/SHARE/REST".
#pragma once

#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "internal/url_parser/url_parser.h"

namespace folderbeacon::link {

/// `path` made absolute against `cwd` (when it does not begin with "/") and
/// cleaned lexically; symbolic links are not resolved.
std::string AbsolutePath(std::string_view path, std::string_view cwd);

/// The local path of a "file:" URI with an empty or "localhost" host, its
/// escapes decoded. Error: "not a local file URI: "URI"".
base::Result<std::string> PathFromFileURI(std::string_view uri);

/// The link text for `path`, without any check.
std::string EncodeLink(std::string_view path);

/// The link for the absolute, cleaned `path`, checked by parsing it back with
/// the link parser. Fails when the link would lead elsewhere:
/// cannot link "PATH": REASON
/// with PATH quoted as by base::Quote and REASON one of
/// "links drop white space at the end of a path",
/// "links read a backslash as \"/\"",
/// "its link leads to "OTHER"" (or the parser's own error).
base::Result<std::string> MakeLink(std::string_view path);

/// The portable link of a file on a network share, the same for every
/// desktop and for Windows: "folderbeacon://SERVER/SHARE/REST", share and rest
/// escaped as EncodeLink does, a "%" as "%2525" (the "//" route decodes
/// twice). No check.
std::string EncodeShareLink(const url_parser::ShareLink& share);

/// The link for `share`, checked: the link parser reads it back as the same
/// share, the slash rules as /SERVER/SHARE/REST and the Windows rules as
/// exactly \\SERVER\SHARE\REST. Fails as MakeLink does, naming `what` (the
/// path or URI the share came from):
/// cannot link "WHAT": REASON
base::Result<std::string> MakeShareLink(const url_parser::ShareLink& share, std::string_view what);

/// The link for `path`, a full Windows path: "folderbeacon:///C:/DIR/NAME"
/// for a path on a drive (escaped as EncodeShareLink escapes), the share
/// link (MakeShareLink) for a UNC path \\SERVER\SHARE\REST. Checked: the
/// link parser reads the link back by the Windows rules as exactly `path`.
/// Fails as MakeLink does; a path that is neither is refused with
/// "cannot link "PATH": a link names a file on a drive (C:\...) or on a
/// share (\\SERVER\SHARE\...)".
base::Result<std::string> MakeWindowsLink(std::string_view path);

/// The name a link to the full Windows `path` shows: its last element, or
/// the path itself for a drive's root.
std::string_view WindowsLinkName(std::string_view path);

/// The name a link to `share` shows: the last element of its rest, else the
/// share.
std::string_view ShareLinkName(const url_parser::ShareLink& share);

/// The last element of `path` ("/" for the root).
std::string_view LastElement(std::string_view path);

/// `text` with & < > " ' written as HTML character references.
std::string EscapeHtml(std::string_view text);

/// `<a href="LINK">NAME</a>`, both escaped for HTML.
std::string HtmlLink(std::string_view link, std::string_view name);

/// `text` safe as Markdown link text: backslash before \ ` * _ [ ] ( ) < > &
/// ! # | ~, and control bytes as numeric character references.
std::string EscapeMarkdown(std::string_view text);

/// `[NAME](LINK)`, NAME escaped; LINK holds nothing Markdown reads.
std::string MarkdownLink(std::string_view link, std::string_view name);

}  // namespace folderbeacon::link
