#include "internal/base/output.h"

namespace folderbeacon::base {

void Write(std::FILE* out, std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace folderbeacon::base
