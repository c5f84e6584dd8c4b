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

}  // namespace folderbeacon::base
