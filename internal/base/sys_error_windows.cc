#include <signal.h>
#include <string.h>

#include <string_view>

#include "internal/base/sys_error.h"

namespace folderbeacon::base {

std::string ErrnoText(int errnum) {
  // The C runtime's texts are English whatever the user's language.
  char text[256];
  if (strerror_s(text, sizeof text, errnum) != 0 || std::string_view(text).starts_with("Unknown error")) {
    return "errno " + std::to_string(errnum);
  }
  std::string out(text);
  if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z') out[0] = char(out[0] - 'A' + 'a');
  return out;
}

std::string SignalText(int signo) {
  // The few signals of the C runtime, named as glibc names them; Windows
  // ends no process by a signal.
  switch (signo) {
    case SIGINT: return "interrupt";
    case SIGILL: return "illegal instruction";
    case SIGFPE: return "floating point exception";
    case SIGSEGV: return "segmentation fault";
    case SIGTERM: return "terminated";
    case SIGABRT: return "aborted";
    default: return "signal " + std::to_string(signo);
  }
}

}  // namespace folderbeacon::base
