/*
 * Converts between UNC paths and share links. Reading peels the server and then the share off the
 * front of one shrinking view and hands what is left to CleanShareRest; writing joins the parts
 * again with backslashes.
 */
#include "internal/shares/unc.h"

#include "internal/base/path.h"

namespace folderbeacon::shares {

namespace {

// The text of `rest` up to the next separator, which is dropped.
std::string_view nextElement(std::string_view& rest) {
  size_t end = 0;
  while (end < rest.size() && !base::IsWindowsSeparator(rest[end])) ++end;
  const std::string_view element = rest.substr(0, end);
  // At the end of the text there is no separator to drop, and end + 1 would pass the view's size.
  rest.remove_prefix(end == rest.size() ? end : end + 1);
  return element;
}

}  // namespace

std::optional<url_parser::ShareLink> ShareOfUNCPath(std::string_view path) {
  if (path.size() < 2 || !base::IsWindowsSeparator(path[0]) || !base::IsWindowsSeparator(path[1]))
    return std::nullopt;
  std::string_view rest = path.substr(2);
  const std::string_view server = nextElement(rest);
  const std::string_view share = nextElement(rest);
  if (!url_parser::IsPlainHostName(server) || share.empty() || share == "." || share == "..") {
    return std::nullopt;
  }
  return url_parser::ShareLink{std::string(server), std::string(share), url_parser::CleanShareRest(rest)};
}

std::string UNCPathOf(const url_parser::ShareLink& share) {
  std::string path = "\\\\" + share.server + "\\" + share.share;
  if (!share.rest.empty()) path += "\\" + share.rest;
  // Starts just behind the share, so server and share stay as given: for fs and projects that is
  // index 2 + 2 + 1 + 8 = 13.
  for (size_t i = 2 + share.server.size() + 1 + share.share.size(); i < path.size(); ++i) {
    if (path[i] == '/') path[i] = '\\';
  }
  return path;
}

}  // namespace folderbeacon::shares
