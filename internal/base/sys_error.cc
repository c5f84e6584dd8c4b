/*
 * Builds the text of a failed file operation; an errno value is first turned into words, then
 * handled like a reason given as text.
 */
#include "internal/base/sys_error.h"

namespace folderbeacon::base {

Error PathError(std::string_view op, std::string_view path, int errnum) {
  return PathError(op, path, ErrnoText(errnum));
}

Error PathError(std::string_view op, std::string_view path, std::string_view reason) {
  std::string text(op);
  text += ' ';
  text += path;
  text += ": ";
  text += reason;
  return Error::New(std::move(text));
}

bool HasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace folderbeacon::base
