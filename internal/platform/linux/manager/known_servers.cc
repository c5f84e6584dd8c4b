/*
 * Cuts candidate strings out of four text formats and leaves judging them to the shares parsers.
 * The bookmark and XBEL readers pass each candidate to addServerOf, which drops those that yield
 * no server. The list and mount readers take the server from records that are already parsed.
 * Names are appended without a check for duplicates.
 */
#include "internal/platform/linux/manager/known_servers.h"

#include <optional>

#include "internal/base/text.h"
#include "internal/shares/share_folders.h"
#include "internal/shares/smb_uri.h"
#include "internal/url_parser/url_parser.h"

namespace folderbeacon::platform::linux_manager {

namespace {

void addServerOf(std::string_view uri, std::vector<std::string>& servers) {
  if (std::optional<std::string> server = shares::ServerOfSmbURI(uri)) servers.push_back(std::move(*server));
}

}  // namespace

std::vector<std::string> serversInGtkBookmarks(std::string_view text) {
  std::vector<std::string> servers;
  base::ForEachLine(text,
                    [&](std::string_view line) { addServerOf(line.substr(0, line.find(' ')), servers); });
  return servers;
}

std::vector<std::string> serversInXbel(std::string_view text) {
  std::vector<std::string> servers;
  constexpr std::string_view kHref = "href=\"";
  for (size_t at = text.find(kHref); at != std::string_view::npos; at = text.find(kHref, at + 1)) {
    // The value ends at the next double quote, or at the end of the text when none follows.
    const std::string_view value = text.substr(at + kHref.size());
    addServerOf(value.substr(0, value.find('"')), servers);
  }
  return servers;
}

std::vector<std::string> serversInList(std::string_view text) {
  return shares::ParseServerList(text).servers;
}

std::vector<std::string> serversInMountinfo(std::string_view text) {
  std::vector<std::string> servers;
  for (shares::ShareFolder& mount : shares::ShareFoldersInMountinfo(text))
    servers.push_back(std::move(mount.server));
  return servers;
}

}  // namespace folderbeacon::platform::linux_manager
