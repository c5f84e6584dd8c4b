/*
 * Builds folderbeacon: links from slash paths, Windows paths and shares, and renders links as HTML
 * or Markdown. MakeLink, MakeWindowsLink and MakeShareLink share one method: encode the input,
 * parse the new link with the url_parser rules, and return it only if the same path comes back. If
 * it does not, they look for a cause the user can understand, such as white space at the end.
 * Links that start with "//" are decoded twice when read, so their percent signs are escaped
 * twice.
 */
#include "link/link.h"

#include <optional>

#include "internal/base/path.h"
#include "internal/base/text.h"
#include "internal/shares/unc.h"
#include "internal/url_parser/url_parser.h"

namespace folderbeacon::link {

namespace {

// Plain ASCII ranges, so the result does not change with the locale as isalnum can.
bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

base::Error cannotLinkQuoted(const std::string& quoted, std::string_view reason) {
  std::string text = "cannot link " + quoted;
  text += ": ";
  text += reason;
  return base::Error::New(std::move(text));
}

// A path of this platform, or a Windows path on Windows.
base::Error cannotLink(std::string_view path, std::string_view reason) {
  return cannotLinkQuoted(base::QuotePath(path), reason);
}

// A path of the slash rules, which no platform writes otherwise.
base::Error cannotLinkSlashPath(std::string_view path, std::string_view reason) {
  return cannotLinkQuoted(base::Quote(path), reason);
}

// Appends `text` to `out` with every byte but the unreserved ones and "/"
// written as %XX, and "%" itself as `percent`.
void appendEscaped(std::string_view text, std::string_view percent, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // An estimate for %XX, not a limit: "%2525" takes five characters, and the string then grows by
  // itself.
  out.reserve(out.size() + text.size() * 3);
  for (unsigned char c : text) {
    if (isUnreserved(c) || c == '/') {
      out += char(c);
    } else if (c == '%') {
      out += percent;
    } else {
      out += '%';
      // The loop variable is unsigned, which keeps this index within 0 to 15 for bytes above 0x7F:
      // 0xE9 gives "%E9".
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
}

}  // namespace

// An empty `path` yields the cleaned `cwd`; "b" under "/a" is joined to "/a/b" before cleaning.
std::string AbsolutePath(std::string_view path, std::string_view cwd) {
  if (!path.empty() && path[0] == '/') return base::CleanPath(path);
  std::string joined(cwd);
  joined += '/';
  joined += path;
  return base::CleanPath(joined);
}

base::Result<std::string> PathFromFileURI(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  base::Error notLocal = base::Error::New("not a local file URI: " + base::Quote(uri));
  if (!base::EqualFold(uri.substr(0, kScheme.size()), kScheme)) return {"", notLocal};
  std::string_view rest = uri.substr(kScheme.size());
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return {"", notLocal};
  std::string_view host = rest.substr(0, slash);
  if (!host.empty() && !base::EqualFold(host, "localhost")) return {"", notLocal};
  base::Result<std::string> path = url_parser::percentDecode(rest.substr(slash));
  if (!path.ok()) return {"", notLocal};
  return path;
}

// These links are decoded once, so "/a b%" becomes "folderbeacon:/a%20b%25".
std::string EncodeLink(std::string_view path) {
  std::string link = "folderbeacon:";
  appendEscaped(path, "%25", link);
  return link;
}

// For server "srv", share "pub" and rest "50%" the link ends in "srv/pub/50%2525"; the first
// decoding gives "50%25", the second "50%". The server is written as it stands, without escaping.
std::string EncodeShareLink(const url_parser::ShareLink& share) {
  std::string link = "folderbeacon://";
  link += share.server;
  link += '/';
  appendEscaped(share.share, "%2525", link);
  if (!share.rest.empty()) {
    link += '/';
    appendEscaped(share.rest, "%2525", link);
  }
  return link;
}

// `what` is the path as the user knows it and appears only in errors.
base::Result<std::string> MakeShareLink(const url_parser::ShareLink& share, std::string_view what) {
  std::string link = EncodeShareLink(share);
  std::string unc = "\\\\" + share.server + "\\" + share.share;
  std::string path = "/" + share.server + "/" + share.share;
  if (!share.rest.empty()) {
    unc += "\\" + share.rest;
    path += "/" + share.rest;
  }
  // `rest` separates its parts with "/", so "a/b" on srv and pub gives "\\\\srv\\pub\\a\\b" here,
  // while `path` keeps "/srv/pub/a/b".
  for (char& c : unc) {
    if (c == '/') c = '\\';
  }
  const std::optional<url_parser::ShareLink> back = url_parser::ShareLinkOf(link);
  const base::Result<std::string> onLinux = url_parser::ParseFolderBeaconURL(link);
  const base::Result<std::string> onWindows = url_parser::ParseFolderBeaconURLForOS(link, "windows");
  // A share link may be opened on either system, so the share itself, the Linux path and the
  // Windows path must all come back exact.
  if (back == share && onLinux.value == path && onWindows.value == unc)
    return {std::move(link), base::Error()};
  if ((share.share + share.rest).find('\\') != std::string::npos) {
    return {"", cannotLink(what, "links read a backslash as \"/\"")};
  }
  if (base::TrimSpace(share.share) != share.share || base::TrimSpace(share.rest) != share.rest) {
    return {"", cannotLink(what, "links drop white space at the end of a path")};
  }
  if (!onWindows.ok()) return {"", cannotLink(what, onWindows.err.message())};
  return {"", cannotLink(what, "its link leads to " + base::QuotePath(onWindows.value))};
}

base::Result<std::string> MakeWindowsLink(std::string_view path) {
  if (std::optional<url_parser::ShareLink> share = shares::ShareOfUNCPath(path)) {
    // ShareOfUNCPath may accept a spelling that UNCPathOf writes differently; such a path is
    // refused, because the link would lead to the other spelling.
    if (shares::UNCPathOf(*share) != path) {
      return {"", cannotLink(path, "its link leads to " + base::QuotePath(shares::UNCPathOf(*share)))};
    }
    return MakeShareLink(*share, path);
  }
  // The third character must be a backslash: "C:\\a" passes, but "C:a" depends on the drive's
  // current folder and is refused.
  if (path.size() < 3 || !url_parser::looksLikeWindowsDrive(path.substr(0, 2)) || path[2] != '\\') {
    return {"", cannotLink(
                    path, "a link names a file on a drive (C:\\...) or on a share (\\\\SERVER\\SHARE\\...)")};
  }
  // The "//" route decodes twice, hence "%" as "%2525"; the drive's colon
  // stays as it is, which the Windows rules read as a drive.
  std::string link = "folderbeacon:///";
  link += path.substr(0, 2);
  std::string rest(path.substr(2));
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  appendEscaped(rest, "%2525", link);
  const base::Result<std::string> back = url_parser::ParseFolderBeaconURLForOS(link, "windows");
  if (back.ok() && back.value == path) return {std::move(link), base::Error()};
  if (base::TrimSpace(path) != path) {
    return {"", cannotLink(path, "links drop white space at the end of a path")};
  }
  if (!back.ok()) return {"", cannotLink(path, back.err.message())};
  return {"", cannotLink(path, "its link leads to " + base::QuotePath(back.value))};
}

// "C:\\dir\\a.txt" gives "a.txt", while "C:\\" ends in its last backslash and is returned whole,
// so the name is not empty. The view points into `path`.
std::string_view WindowsLinkName(std::string_view path) {
  const size_t slash = path.find_last_of('\\');
  if (slash == std::string_view::npos || slash + 1 == path.size()) return path;
  return path.substr(slash + 1);
}

// The view points into `share`, which must outlive it.
std::string_view ShareLinkName(const url_parser::ShareLink& share) {
  return share.rest.empty() ? std::string_view(share.share) : LastElement(share.rest);
}

base::Result<std::string> MakeLink(std::string_view path) {
  std::string link = EncodeLink(path);
  base::Result<std::string> back = url_parser::ParseFolderBeaconURL(link);
  // Comparing the parsed path with the input catches whatever the link rules would alter,
  // including cases the messages below do not name.
  if (back.ok() && back.value == path) return {std::move(link), base::Error()};
  // Say why in the user's terms where the link rules explain it.
  if (base::TrimSpace(path) != path)
    return {"", cannotLinkSlashPath(path, "links drop white space at the end of a path")};
  if (path.find('\\') != std::string_view::npos) {
    return {"", cannotLinkSlashPath(path, "links read a backslash as \"/\"")};
  }
  if (!back.ok()) return {"", cannotLinkSlashPath(path, back.err.message())};
  return {"", cannotLinkSlashPath(path, "its link leads to " + base::Quote(back.value))};
}

// "/" is its own name. A longer path that ends in a slash, such as "/a/", gives an empty view.
std::string_view LastElement(std::string_view path) {
  if (path == "/") return path;
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Quotes are escaped as well, because HtmlLink also puts the result inside a quoted href
// attribute.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string HtmlLink(std::string_view link, std::string_view name) {
  return "<a href=\"" + EscapeHtml(link) + "\">" + EscapeHtml(name) + "</a>";
}

std::string EscapeMarkdown(std::string_view text) {
  static constexpr std::string_view kSpecial = "\\`*_[]()<>&!#|~";
  std::string out;
  out.reserve(text.size());
  // Unsigned, so that the bytes of UTF-8 letters, 0x80 and up, do not compare as less than 0x20
  // and pass through unchanged. A newline becomes "&#10;" and "a_b" becomes "a\\_b".
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      // A line break or another control byte would end or bend the link text.
      out += "&#" + std::to_string(int(c)) + ";";
    } else {
      if (kSpecial.find(char(c)) != std::string_view::npos) out += '\\';
      out += char(c);
    }
  }
  return out;
}

std::string MarkdownLink(std::string_view link, std::string_view name) {
  std::string out = "[";
  out += EscapeMarkdown(name);
  out += "](";
  // The link goes in unescaped: appendEscaped has written parentheses in a path as %28 and %29, so
  // they cannot close the target early.
  out += link;
  out += ')';
  return out;
}

}  // namespace folderbeacon::link
