#include "internal/url_parser/url_parser.h"

#include <algorithm>
#include <optional>

#include "internal/base/path.h"
#include "internal/base/text.h"
#include "internal/url_parser/ipv6.h"

namespace folderbeacon::url_parser {

namespace {

constexpr std::string_view kPrefix = "folderbeacon:";

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

unsigned char hexValue(char c) {
  if (isDigit(c)) return static_cast<unsigned char>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned char>(c - 'a' + 10);
  return static_cast<unsigned char>(c - 'A' + 10);
}

// True when a well-formed escape ("%" and two hex digits) starts at `i`.
bool escapeAt(std::string_view text, size_t i) {
  return i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]);
}

// The byte that the well-formed escape at `i` stands for.
char escapedByte(std::string_view text, size_t i) {
  return static_cast<char>(hexValue(text[i + 1]) << 4 | hexValue(text[i + 2]));
}

// True when every "%" in `text` begins a well-formed escape.
bool escapesWellFormed(std::string_view text) {
  for (size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i + 3)) {
    if (!escapeAt(text, i)) return false;
  }
  return true;
}

Result<std::string> failure(std::string message) { return {std::string(), Error::New(std::move(message))}; }

bool hasPrefixIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// `text` with its leading "/" replaced by exactly one.
std::string rootedPath(std::string_view text) {
  size_t start = text.find_first_not_of('/');
  if (start == std::string_view::npos) start = text.size();
  std::string out = "/";
  out.append(text.substr(start));
  return out;
}

// A drive ("C:") or a text holding a drive-rooted path (":/" or ":\"): such a
// text needs no UNC prefix under the Windows rules.
bool namesWindowsDrive(std::string_view text) {
  return looksLikeWindowsDrive(text) || text.find(":/") != std::string_view::npos ||
         text.find(":\\") != std::string_view::npos;
}

// ---- URL parse -----------------------------------------------------------
//
// These rules follow the generic URL syntax as Go's net/url applies it: the
// host admits only the characters a registered name or IP literal may hold,
// and ASCII bytes in a host may not be escaped, except "%25".

// Whether an ASCII byte must not appear literally in a host.
bool forbiddenInHost(unsigned char c) {
  if (isAsciiLetter(char(c)) || isDigit(char(c))) return false;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '[':
    case ']':
    case '<':
    case '>':
    case '"': return false;
    default: return true;
  }
}

enum class HostPart { kName, kZone };

// Appends `text` with its escapes decoded to `out`; false when a byte or an
// escape is not allowed in that part of a host. No part may escape an ASCII
// byte other than "%"; a name may escape non-ASCII bytes, a zone may not.
bool decodeHostText(std::string_view text, HostPart part, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      if (!escapeAt(text, i)) return false;
      const unsigned char byte = static_cast<unsigned char>(escapedByte(text, i));
      if (byte != '%' && (byte < 0x80 || part == HostPart::kZone)) return false;
      out += static_cast<char>(byte);
      i += 2;
    } else if (c < 0x80 && forbiddenInHost(c)) {
      return false;
    } else {
      out += static_cast<char>(c);
    }
  }
  return true;
}

// Empty, or a colon followed only by ASCII digits.
bool validOptionalPort(std::string_view text) {
  if (text.empty()) return true;
  if (text[0] != ':') return false;
  for (char c : text.substr(1)) {
    if (!isDigit(c)) return false;
  }
  return true;
}

// An IPv6 address, with an optional non-empty zone after "%".
bool isIPv6Address(std::string_view text) {
  const size_t zone = text.find('%');
  if (zone != std::string_view::npos && zone + 1 == text.size()) return false;
  const std::string address(text.substr(0, zone));
  if (address.find('\0') != std::string::npos) return false;
  return IsIPv6Text(address);
}

// The host value of `host` (escapes decoded), or nothing when the host is
// malformed. A host holding "[" must be a bracketed IPv6 literal with an
// optional port; any other host may end in a port only.
std::optional<std::string> parseHost(std::string_view host) {
  std::string value;
  const size_t open = host.rfind('[');
  if (open == std::string_view::npos) {
    const size_t colon = host.rfind(':');
    if (colon != std::string_view::npos && !validOptionalPort(host.substr(colon))) return {};
    if (!decodeHostText(host, HostPart::kName, value)) return {};
    return value;
  }
  // The literal must start the host: "x[::1]" is no IPv6 host.
  if (open != 0) return {};
  const size_t close = host.rfind(']');
  if (close == std::string_view::npos) return {};
  const std::string_view port = host.substr(close + 1);
  if (!validOptionalPort(port)) return {};
  const std::string_view inside = host.substr(1, close - 1);
  const size_t zone = inside.find("%25");
  std::string address;
  if (!decodeHostText(inside.substr(0, zone), HostPart::kName, address)) return {};
  if (zone != std::string_view::npos && !decodeHostText(inside.substr(zone), HostPart::kZone, address)) {
    return {};
  }
  if (!isIPv6Address(address)) return {};
  value = "[";
  value += address;
  value += ']';
  value += port;
  return value;
}

bool validUserinfo(std::string_view text) {
  for (char c : text) {
    if (isAsciiLetter(c) || isDigit(c)) continue;
    switch (c) {
      case '-':
      case '.':
      case '_':
      case ':':
      case '~':
      case '!':
      case '$':
      case '&':
      case '\'':
      case '(':
      case ')':
      case '*':
      case '+':
      case ',':
      case ';':
      case '=':
      case '%':
      case '@': continue;
      default: return false;
    }
  }
  return escapesWellFormed(text);
}

bool hasControlByte(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

struct URLParts {
  std::string host;
  std::string path;
  bool userinfo = false;
  // The text after a "?", which ends the path, before any fragment.
  std::optional<std::string_view> query;
};

// The host value and the decoded path of `link`, a "scheme://..." text, or
// nothing when the URL rules reject it. User information, query and fragment
// are checked where the rules say so, then dropped.
std::optional<URLParts> parseURL(std::string_view link) {
  const size_t hash = link.find('#');
  const std::string_view beforeFragment = link.substr(0, hash);
  if (hasControlByte(beforeFragment)) return {};
  if (hash != std::string_view::npos && !escapesWellFormed(link.substr(hash + 1))) return {};

  std::string_view rest = beforeFragment.substr(beforeFragment.find(':') + 1);
  std::optional<std::string_view> query;
  if (const size_t mark = rest.find('?'); mark != std::string_view::npos) query = rest.substr(mark + 1);
  rest = rest.substr(0, rest.find('?'));
  if (rest.substr(0, 2) != "//") return {};
  std::string_view authority = rest.substr(2);
  std::string_view path;
  if (const size_t slash = authority.find('/'); slash != std::string_view::npos) {
    path = authority.substr(slash);
    authority = authority.substr(0, slash);
  }

  std::string_view host = authority;
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    if (!validUserinfo(authority.substr(0, at))) return {};
    host = authority.substr(at + 1);
  }
  std::optional<std::string> hostValue = parseHost(host);
  if (!hostValue) return {};

  Result<std::string> decodedPath = percentDecode(path);
  if (!decodedPath.ok()) return {};
  return URLParts{std::move(*hostValue), std::move(decodedPath.value), at != std::string_view::npos, query};
}

// ---- Path normalisation ----------------------------------------------------

// `text` with every run of backslashes made a single one.
std::string collapseBackslashes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\' && !out.empty() && out.back() == '\\') continue;
    out += c;
  }
  return out;
}

// Backslashes, then a drive letter and colon, and no line feed after it: the
// backslashes in front of the drive are noise ("\C:\x" is "C:\x").
bool backslashesBeforeDrive(std::string_view text, size_t& drive) {
  const size_t n = text.find_first_not_of('\\');
  if (n == 0 || n == std::string_view::npos || n + 1 >= text.size()) return false;
  if (!isAsciiLetter(text[n]) || text[n + 1] != ':') return false;
  if (text.find('\n', n + 2) != std::string_view::npos) return false;
  drive = n;
  return true;
}

std::string normalizeWindowsPath(std::string_view trimmed) {
  std::string text(trimmed);
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  std::string_view view = text;
  if (size_t drive = 0; backslashesBeforeDrive(view, drive)) view.remove_prefix(drive);
  if (view.substr(0, 2) == "\\\\") {
    // UNC: exactly two backslashes in front of the server name.
    view.remove_prefix(std::min(view.find_first_not_of('\\'), view.size()));
    return "\\\\" + collapseBackslashes(view);
  }
  return collapseBackslashes(view);
}

std::string normalizeSlashPath(std::string_view trimmed) {
  std::string text(trimmed);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  // A leading "~" stays as it is: it is a name here, never the home folder.
  if (text[0] != '/' && text[0] != '~') text.insert(0, 1, '/');
  return base::CleanPath(text);
}

}  // namespace

Result<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  for (size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', copied)) {
    if (!escapeAt(text, i)) return failure("invalid URL escape " + base::Quote(text.substr(i, 3)));
    out.append(text.substr(copied, i - copied));
    out += escapedByte(text, i);
    copied = i + 3;
  }
  out.append(text.substr(copied));
  return {std::move(out), Error()};
}

bool looksLikeWindowsDrive(std::string_view text) {
  return text.size() == 2 && isAsciiLetter(text[0]) && text[1] == ':';
}

Result<std::string> normalizePath(std::string_view path, Platform platform) {
  const std::string_view trimmed = base::TrimSpace(path);
  if (trimmed.empty()) return failure("empty path");
  if (platform == Platform::kWindows) return {normalizeWindowsPath(trimmed), Error()};
  return {normalizeSlashPath(trimmed), Error()};
}

std::string combineParsedPathParts(std::string_view host, std::string_view path, Platform platform) {
  if (host.empty()) return std::string(path);
  if (platform == Platform::kWindows) {
    std::string out = namesWindowsDrive(host) ? "" : "\\\\";
    out.append(host);
    out.append(path);
    return out;
  }
  // Joined as they are: cleaning waits for the normalisation, after white
  // space is trimmed and backslashes are separators.
  std::string joined(host);
  if (!path.empty() && path.front() != '/') joined += '/';
  joined.append(path);
  return rootedPath(joined);
}

namespace {

// The fallback's decoded text as the path that `platform` normalises: a
// text that names no drive is a UNC path under the Windows rules.
std::string fallbackPathText(std::string_view decoded, Platform platform) {
  if (platform != Platform::kWindows) return rootedPath(decoded);
  if (namesWindowsDrive(decoded)) return std::string(decoded);
  return "\\\\" + std::string(decoded);
}

// The decoded rest of a fallback link: without the "//" it starts with.
Result<std::string> decodeFallback(std::string_view rest) {
  if (rest.substr(0, 2) == "//") rest.remove_prefix(2);
  return percentDecode(rest);
}

}  // namespace

Result<std::string> parseFolderBeaconURLFallback(std::string_view rest, Platform platform) {
  Result<std::string> decoded = decodeFallback(rest);
  if (!decoded.ok()) return decoded;
  return normalizePath(fallbackPathText(decoded.value, platform), platform);
}

namespace {

enum class Route { kPlain, kURL, kFallback };

// A link with its quotes, white space and scheme taken off and its escapes
// decoded: what every platform's rules read, worked out once.
struct Decoded {
  Route route = Route::kPlain;
  // The URL route's host, else "".
  std::string host;
  // The URL route's path, else the decoded rest of the link.
  std::string text;
  // The URL route met user information, which it drops.
  bool userinfo = false;
  // The URL route's query, undecoded: what follows a "?".
  std::optional<std::string> query;
};

Result<Decoded> decodeFailure(const Error& err) { return {Decoded{}, err}; }
Result<Decoded> decodeFailure(std::string message) { return decodeFailure(Error::New(std::move(message))); }

Result<Decoded> decodeLink(std::string_view link) {
  // Quotes go before white space: a link pasted with its quotes loses them,
  // while a quote behind a blank stays and fails the scheme check.
  while (!link.empty() && link.front() == '"') link.remove_prefix(1);
  while (!link.empty() && link.back() == '"') link.remove_suffix(1);
  link = base::TrimSpace(link);

  if (!hasPrefixIgnoringAsciiCase(link, kPrefix)) return decodeFailure("scheme is not folderbeacon");
  const std::string_view rest = link.substr(kPrefix.size());
  if (rest.empty()) return decodeFailure("empty path");

  if (rest.substr(0, 2) != "//") {
    Result<std::string> decoded = percentDecode(rest);
    if (!decoded.ok()) return decodeFailure(decoded.err);
    return {Decoded{Route::kPlain, "", std::move(decoded.value), false, {}}, Error()};
  }

  std::optional<URLParts> parts = parseURL(link);
  if (!parts) {
    Result<std::string> decoded = decodeFallback(rest);
    if (!decoded.ok()) return decodeFailure(decoded.err);
    return {Decoded{Route::kFallback, "", std::move(decoded.value), false, {}}, Error()};
  }
  // The URL parse decoded host and path once; links carry them encoded
  // twice, so "%2520" stands for a blank.
  Result<std::string> host = percentDecode(parts->host);
  if (!host.ok()) return decodeFailure(host.err);
  Result<std::string> path = percentDecode(parts->path);
  if (!path.ok()) return decodeFailure(path.err);
  std::optional<std::string> query;
  if (parts->query) query = std::string(*parts->query);
  return {
      Decoded{Route::kURL, std::move(host.value), std::move(path.value), parts->userinfo, std::move(query)},
      Error()};
}

// The text that `platform`'s normalisation reads in `link`.
std::string pathText(const Decoded& link, Platform platform) {
  switch (link.route) {
    case Route::kPlain: return link.text;
    case Route::kURL: return combineParsedPathParts(link.host, link.text, platform);
    case Route::kFallback: break;
  }
  return fallbackPathText(link.text, platform);
}

// The device path \\?\REST that a URL link "folderbeacon:////?/REST" writes
// with slashes, where the URL rules end the path "//" at the "?", else "".
std::string devicePathOf(const Decoded& link) {
  if (link.route != Route::kURL || !link.host.empty() || !link.query) return "";
  if (link.text.size() != 2 || !base::IsWindowsSeparator(link.text[0]) ||
      !base::IsWindowsSeparator(link.text[1]))
    return "";
  std::string device = "\\\\?" + *link.query;
  for (char& c : device) {
    if (c == '/') c = '\\';
  }
  return device;
}

// The path that `platform`'s rules read in `link`. The Windows rules read
// the device path whole that the URL rules would cut down to "\\", so that
// what refuses it names what the link says.
Result<std::string> pathOf(const Decoded& link, Platform platform) {
  if (platform == Platform::kWindows) {
    if (const std::string device = devicePathOf(link); !device.empty())
      return normalizePath(device, platform);
  }
  return normalizePath(pathText(link, platform), platform);
}

// False when the Windows rules cannot read `link` as a UNC path: its text
// holds no two separators in a row, which a UNC path starts with. Cheap, so
// that a local link never pays for a second reading.
bool mayBeUNC(const Decoded& link) {
  const std::string text = pathText(link, Platform::kWindows);
  const auto separators = [](char a, char b) { return (a == '/' || a == '\\') && (b == '/' || b == '\\'); };
  return std::adjacent_find(text.begin(), text.end(), separators) != text.end();
}

// The share of `unc`, the Windows rules' reading of a link, when it is
// \\SERVER\SHARE[\REST] with a plain host name and a share name.
std::optional<ShareLink> shareOfUNC(std::string_view unc) {
  if (unc.substr(0, 2) != "\\\\") return {};
  const std::string_view path = unc.substr(2);
  const size_t serverEnd = path.find('\\');
  if (serverEnd == std::string_view::npos) return {};
  const std::string_view server = path.substr(0, serverEnd);
  std::string_view share = path.substr(serverEnd + 1);
  std::string_view rest;
  if (const size_t shareEnd = share.find('\\'); shareEnd != std::string_view::npos) {
    rest = share.substr(shareEnd + 1);
    share = share.substr(0, shareEnd);
  }
  if (!IsPlainHostName(server) || share.empty() || share == "." || share == "..") return {};
  return ShareLink{std::string(server), std::string(share), CleanShareRest(rest)};
}

// The share that `link` names, given `read`, its reading under the rules of
// `platform`.
std::optional<ShareLink> shareOf(const Decoded& link, Platform platform, const std::string& read) {
  // A UNC path has no place for a user name or a port: a link that carries
  // one names something else, and neither is ever passed on.
  if (link.userinfo || !mayBeUNC(link)) return {};
  const Result<std::string> unc =
      platform == Platform::kWindows ? Result<std::string>{read, Error()} : pathOf(link, Platform::kWindows);
  if (!unc.ok()) return {};
  std::optional<ShareLink> found = shareOfUNC(unc.value);
  if (!found) return {};
  // Both rules must name the same file: a link is a share link only where
  // the slash rules read it as /SERVER/SHARE/REST with the same REST. A link
  // that only the Windows rules read as this share (a tab in front, which
  // their drive test drops there alone), or whose ".." climbs out of the
  // share under the slash rules (which resolve it where a UNC path leaves it
  // to the server), names another, local place on Linux.
  const Result<std::string> slash =
      platform == Platform::kPosix ? Result<std::string>{read, Error()} : pathOf(link, Platform::kPosix);
  std::string slashPath = "/" + found->server + "/" + found->share;
  if (!found->rest.empty()) slashPath += "/" + found->rest;
  if (!slash.ok() || slash.value != slashPath) return {};
  return found;
}

}  // namespace

Result<Target> ParseLink(std::string_view link, Platform platform) {
  const Result<Decoded> decoded = decodeLink(link);
  if (!decoded.ok()) return {Target{}, decoded.err};
  Result<std::string> path = pathOf(decoded.value, platform);
  if (!path.ok()) return {Target{}, path.err};
  std::optional<ShareLink> share = shareOf(decoded.value, platform, path.value);
  return {Target{std::move(path.value), std::move(share)}, Error()};
}

Result<std::string> ParseFolderBeaconURLForOS(std::string_view link, std::string_view os) {
  const Result<Decoded> decoded = decodeLink(link);
  if (!decoded.ok()) return {std::string(), decoded.err};
  return pathOf(decoded.value, os == "windows" ? Platform::kWindows : Platform::kPosix);
}

Result<std::string> ParseFolderBeaconURL(std::string_view link) {
  return ParseFolderBeaconURLForOS(link, "linux");
}

bool IsPlainHostName(std::string_view name) {
  if (name.find_first_not_of('.') == std::string_view::npos) return false;
  for (char c : name) {
    if (!isAsciiLetter(c) && !isDigit(c) && c != '-' && c != '.' && c != '_') return false;
  }
  return true;
}

std::string CleanShareRest(std::string_view rest) {
  std::string rooted = "/";
  rooted.append(rest);
  for (char& c : rooted) {
    if (c == '\\') c = '/';
  }
  // Rooted, so that ".." stops at the share, as it does in a UNC path.
  std::string cleaned = base::CleanPath(rooted);
  return cleaned.substr(1);
}

std::optional<ShareLink> ShareLinkOf(std::string_view link) {
  Result<Target> target = ParseLink(link, Platform::kPosix);
  if (!target.ok()) return {};
  return std::move(target.value.share);
}

}  // namespace folderbeacon::url_parser
