/*
 * Takes the server, the share and the path below it out of a path inside a GVfs mount.
 * ShareOfGvfsPath strips the runtime folder and /gvfs/, gives the next path component to
 * ShareOfGvfsFolderName and adds the cleaned remainder to the link that comes back. Text that does
 * not fit at some step gives an empty optional.
 */
#include "internal/shares/gvfs.h"

#include <string>

namespace folderbeacon::shares {

namespace {

constexpr std::string_view kRuntimeRoot = "/run/user/";
constexpr std::string_view kSmbShareType = "smb-share:";
constexpr std::string_view kGvfsFolder = "/gvfs/";

bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// GVfs escapes the bytes a key's value may not hold as it stands; a value
// that does not decode is taken as it is.
std::string keyValue(std::string_view value) {
  const url_parser::Result<std::string> decoded = url_parser::percentDecode(value);
  return decoded.ok() ? decoded.value : std::string(value);
}

}  // namespace

// "smb-share:server=nas,share=My%20Docs,user=ann" gives server "nas" and share "My Docs"; user is
// skipped. An item without "=", such as the empty one between two commas, refuses the whole name.
std::optional<ShareLink> ShareOfGvfsFolderName(std::string_view name) {
  if (!name.starts_with(kSmbShareType)) return {};
  std::optional<std::string> server, share;
  std::string_view keys = name.substr(kSmbShareType.size());
  while (!keys.empty()) {
    const size_t comma = keys.find(',');
    const std::string_view item = keys.substr(0, comma);
    keys = comma == std::string_view::npos ? std::string_view() : keys.substr(comma + 1);
    const size_t equals = item.find('=');
    if (equals == std::string_view::npos) return {};
    const std::string_view key = item.substr(0, equals);
    std::optional<std::string>* slot = key == "server" ? &server : key == "share" ? &share : nullptr;
    if (slot == nullptr) continue;
    // A key given twice makes the name mean two things.
    if (*slot) return {};
    *slot = keyValue(item.substr(equals + 1));
  }
  // Checked after decoding, so a share written as %2E%2E is refused like "..".
  if (!server || !share || !url_parser::IsPlainHostName(*server)) return {};
  if (share->empty() || *share == "." || *share == "..") return {};
  return ShareLink{std::move(*server), std::move(*share), ""};
}

std::optional<ShareLink> ShareOfGvfsPath(std::string_view path, std::string_view runtimeDir) {
  std::string_view rest;
  // Requiring /gvfs/ right after runtimeDir keeps /run/user/10 from matching below /run/user/1000.
  if (!runtimeDir.empty() && runtimeDir != "/" && path.starts_with(runtimeDir) &&
      path.substr(runtimeDir.size()).starts_with(kGvfsFolder)) {
    rest = path.substr(runtimeDir.size() + kGvfsFolder.size());
  } else if (path.starts_with(kRuntimeRoot)) {
    rest = path.substr(kRuntimeRoot.size());
    const size_t uidEnd = rest.find('/');
    if (uidEnd == std::string_view::npos || !allDigits(rest.substr(0, uidEnd))) return {};
    // The slash after the UID stays, as kGvfsFolder begins with one.
    rest = rest.substr(uidEnd);
    if (!rest.starts_with(kGvfsFolder)) return {};
    rest = rest.substr(kGvfsFolder.size());
  } else {
    return {};
  }
  const size_t nameEnd = rest.find('/');
  std::optional<ShareLink> share = ShareOfGvfsFolderName(rest.substr(0, nameEnd));
  if (!share) return {};
  if (nameEnd != std::string_view::npos) share->rest = url_parser::CleanShareRest(rest.substr(nameEnd + 1));
  return share;
}

}  // namespace folderbeacon::shares
