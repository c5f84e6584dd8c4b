#include "internal/shares/smb_uri.h"

#include "internal/base/text.h"
#include "internal/base/uri.h"

namespace folderbeacon::shares {

namespace {

constexpr std::string_view kScheme = "smb://";

// The path points into the URI given to splitSmbURI and must not outlive it; the server is a copy
// because decoding creates new text.
struct SmbParts {
  std::string server;
  std::string_view path;  // still escaped; "" or starting with "/"
};

std::optional<SmbParts> splitSmbURI(std::string_view uri) {
  if (uri.size() < kScheme.size() || !base::EqualFold(uri.substr(0, kScheme.size()), kScheme)) return {};
  std::string_view rest = uri.substr(kScheme.size());
  rest = rest.substr(0, rest.find_first_of("?#"));
  const size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  // The user has to go before the port is looked for: in "alice:pw@fs" the last colon belongs to
  // the user part, and "pw@fs" would be refused as a port.
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  if (const size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    // An empty port passes, so "fs:" gives "fs". "[::1]" ends here, since "1]" is not all digits.
    if (authority.substr(colon + 1).find_first_not_of("0123456789") != std::string_view::npos) return {};
    authority = authority.substr(0, colon);
  }
  const url_parser::Result<std::string> server = url_parser::percentDecode(authority);
  if (!server.ok() || !url_parser::IsPlainHostName(server.value)) return {};
  return SmbParts{server.value, path};
}

}  // namespace

// The server is written unescaped, so the result reads back only if it is a plain host name.
std::string SmbURI(const ShareLink& link) {
  std::string uri(kScheme);
  uri += link.server;
  uri += '/';
  uri += base::EscapeURIPath(link.share);
  if (!link.rest.empty()) {
    uri += '/';
    uri += base::EscapeURIPath(link.rest);
  }
  return uri;
}

std::optional<std::string> ServerOfSmbURI(std::string_view uri) {
  std::optional<SmbParts> parts = splitSmbURI(uri);
  if (!parts) return {};
  return std::move(parts->server);
}

std::optional<ShareLink> ShareOfSmbURI(std::string_view uri) {
  std::optional<SmbParts> parts = splitSmbURI(uri);
  if (!parts || parts->path.empty()) return {};
  const std::string_view path = parts->path.substr(1);
  const size_t shareEnd = path.find('/');
  const url_parser::Result<std::string> share = url_parser::percentDecode(path.substr(0, shareEnd));
  if (!share.ok() || share.value.empty() || share.value == "." || share.value == "..") return {};
  // A "/" inside the share's name would move the rest into another share.
  if (share.value.find('/') != std::string::npos) return {};
  std::string rest;
  if (shareEnd != std::string_view::npos) {
    const url_parser::Result<std::string> decoded = url_parser::percentDecode(path.substr(shareEnd + 1));
    if (!decoded.ok()) return {};
    // Cleaning follows decoding, so an escaped ".." is resolved like a plain one.
    rest = url_parser::CleanShareRest(decoded.value);
  }
  return ShareLink{std::move(parts->server), share.value, std::move(rest)};
}

}  // namespace folderbeacon::shares
