#include "internal/platform/linux/manager/known_servers.h"

#include <optional>

#include "internal/shares/share_folders.h"
#include "internal/shares/smb_uri.h"
#include "internal/url_parser/url_parser.h"

namespace folderbeacon::platform::linux_manager {

namespace {

// Calls `each` with every line of `text`, without its line feed.
template <typename F>
void forEachLine(std::string_view text, F each) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    each(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

void addServerOf(std::string_view uri, std::vector<std::string>& servers) {
  if (std::optional<std::string> server = shares::ServerOfSmbURI(uri)) servers.push_back(std::move(*server));
}

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// mountinfo writes blanks, tabs, line feeds and backslashes in its fields as
// a backslash and three octal digits.
std::string unescapeMountField(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
        isOctal(field[i + 3])) {
      out += char((field[i + 1] - '0') << 6 | (field[i + 2] - '0') << 3 | (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < line.size()) {
    const size_t end = line.find(' ', start);
    if (end != start) out.push_back(line.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

std::vector<std::string> serversInGtkBookmarks(std::string_view text) {
  std::vector<std::string> servers;
  forEachLine(text, [&](std::string_view line) { addServerOf(line.substr(0, line.find(' ')), servers); });
  return servers;
}

std::vector<std::string> serversInXbel(std::string_view text) {
  std::vector<std::string> servers;
  constexpr std::string_view kHref = "href=\"";
  for (size_t at = text.find(kHref); at != std::string_view::npos; at = text.find(kHref, at + 1)) {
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
  forEachLine(text, [&](std::string_view line) {
    // "ID PARENT MAJ:MIN ROOT POINT OPTIONS [TAGS...] - TYPE SOURCE OPTIONS"
    const std::vector<std::string_view> f = fields(line);
    size_t dash = 0;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash + 2 >= f.size() || (f[dash + 1] != "cifs" && f[dash + 1] != "smb3")) return;
    const std::string source = unescapeMountField(f[dash + 2]);
    if (!source.starts_with("//")) return;
    const std::string server = source.substr(2, source.find('/', 2) - 2);
    if (url_parser::IsPlainHostName(server)) servers.push_back(server);
  });
  return servers;
}

}  // namespace folderbeacon::platform::linux_manager
