/*
 * Turns errno and signal numbers into the C library's descriptions, with a lower-case start, or
 * into the bare number when it has none.
 */
#include "internal/base/sys_error_posix.h"

#include <string.h>

#include "internal/base/sys_error.h"

namespace folderbeacon::base {

namespace {

std::string LowerFirst(const char* text) {
  std::string out(text);
  // Only an ASCII capital at the front changes; the rest keeps its case.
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

std::string SignalText(int signo) {
  // sigdescr_np does not translate its text, unlike strsignal.
  const char* text = sigdescr_np(signo);
  if (text == nullptr) return "signal " + std::to_string(signo);
  return LowerFirst(text);
}

}  // namespace folderbeacon::base
