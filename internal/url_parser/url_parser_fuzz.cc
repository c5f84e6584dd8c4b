// libFuzzer entry: every input, as a link and behind the "folderbeacon:"
// prefix, must parse without a memory fault, and the result must hold the
// parser's promises.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "internal/base/path.h"
#include "internal/base/text.h"
#include "internal/url_parser/url_parser.h"

namespace {

using folderbeacon::base::Result;
namespace up = folderbeacon::url_parser;

void check(bool ok, const char* what, std::string_view link) {
  if (ok) return;
  std::fprintf(stderr, "broken promise: %s\nlink: %s\n", what, folderbeacon::base::Quote(link).c_str());
  std::abort();
}

// A failure carries no path and one of the three messages; a success a
// non-empty path and no message.
void checkShape(const Result<std::string>& r, std::string_view link) {
  if (r.ok()) {
    check(!r.value.empty(), "success with an empty path", link);
    check(r.err.message().empty(), "success with a message", link);
    return;
  }
  const std::string& m = r.err.message();
  check(r.value.empty(), "failure with a path", link);
  check(m == "empty path" || m == "scheme is not folderbeacon" || m.starts_with("invalid URL escape \"%"),
        "unknown message", link);
}

// A share link is a UNC path under the Windows rules, with a plain server,
// a share and a clean rest, and the slash rules read it as exactly
// /SERVER/SHARE/REST.
void checkShareLink(std::string_view link, const Result<std::string>& slash,
                    const Result<std::string>& windows) {
  const std::optional<up::ShareLink> share = up::ShareLinkOf(link);
  if (!share) return;
  check(windows.ok() && windows.value.starts_with("\\\\"), "share link without a UNC path", link);
  check(up::IsPlainHostName(share->server), "share link with an odd server", link);
  check(!share->share.empty() && share->share != "." && share->share != "..", "share link with an odd share",
        link);
  check(up::CleanShareRest(share->rest) == share->rest, "share link with a rest not clean", link);
  std::string path = "/" + share->server + "/" + share->share;
  if (!share->rest.empty()) path += "/" + share->rest;
  check(slash.value == path, "share link read elsewhere by the slash rules", link);
}

void checkLink(std::string_view link) {
  const Result<std::string> slash = up::ParseFolderBeaconURLForOS(link, "linux");
  checkShape(slash, link);
  if (slash.ok()) {
    check(slash.value.find('\\') == std::string::npos, "backslash under the slash rules", link);
    check(folderbeacon::base::CleanPath(slash.value) == slash.value, "path not clean", link);
  }
  const Result<std::string> viaDefault = up::ParseFolderBeaconURL(link);
  check(viaDefault.value == slash.value && viaDefault.err.message() == slash.err.message(),
        "default OS is not linux", link);

  const Result<std::string> windows = up::ParseFolderBeaconURLForOS(link, "windows");
  checkShape(windows, link);
  check(slash.ok() == windows.ok(), "the OS rules disagree on success", link);
  if (windows.ok()) {
    const std::string& p = windows.value;
    check(p.find('/') == std::string::npos, "slash under the Windows rules", link);
    check(p.find("\\\\", 1) == std::string::npos, "backslash run after the start", link);
    check(folderbeacon::base::TrimSpace(p) == p, "untrimmed Windows path", link);
    const Result<std::string> again = up::normalizePath(p, up::Platform::kWindows);
    check(again.ok() && again.value == p, "Windows normalisation not stable", link);
  } else {
    check(windows.err.message() == slash.err.message(), "the OS rules disagree on the error", link);
  }
  checkShareLink(link, slash, windows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  checkLink(input);
  checkLink("folderbeacon:" + std::string(input));

  // The helpers take any bytes too.
  const Result<std::string> decoded = up::percentDecode(input);
  if (decoded.ok()) {
    size_t escapes = 0;
    for (char c : input) escapes += c == '%';
    check(decoded.value.size() == size - 2 * escapes, "decoded length", input);
  } else {
    checkShape(decoded, input);
  }
  up::looksLikeWindowsDrive(input);
  const size_t half = size / 2;
  up::combineParsedPathParts(input.substr(0, half), input.substr(half), up::Platform::kWindows);
  up::combineParsedPathParts(input.substr(0, half), input.substr(half), up::Platform::kPosix);
  checkShape(up::parseFolderBeaconURLFallback(input, up::Platform::kPosix), input);
  checkShape(up::parseFolderBeaconURLFallback(input, up::Platform::kWindows), input);
  return 0;
}
