/*
 * Turns errno and signal numbers into lower-case reason texts, and builds file operation errors
 * from them. Both lookups use glibc functions that return null for a number they don't know; the
 * decimal number then stands in for the text.
 */
#include "internal/base/sys_error.h"

#include <string.h>

namespace folderbeacon::base {

namespace {

std::string LowerFirst(const char* text) {
  std::string out(text);
  // Only an ASCII capital changes, so "Is a directory" becomes "is a directory".
  if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z') out[0] = char(out[0] - 'A' + 'a');
  return out;
}

}  // namespace

std::string ErrnoText(int errnum) {
  // strerrordesc_np ignores the locale, unlike strerror.
  const char* text = strerrordesc_np(errnum);
  if (text == nullptr) return "errno " + std::to_string(errnum);
  return LowerFirst(text);
}

Error PathError(std::string_view op, std::string_view path, int errnum) {
  std::string text(op);
  text += ' ';
  text += path;
  text += ": ";
  text += ErrnoText(errnum);
  return Error::New(std::move(text));
}

std::string SignalText(int signo) {
  const char* text = sigdescr_np(signo);
  if (text == nullptr) return "signal " + std::to_string(signo);
  return LowerFirst(text);
}

bool HasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace folderbeacon::base
