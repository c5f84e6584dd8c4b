/*
 * Builds one error from several messages; an empty list still gives a failed error, with empty
 * text.
 */
#include "internal/base/error.h"

namespace folderbeacon::base {

Error JoinedError(const std::vector<std::string>& messages) {
  std::string text;
  for (size_t i = 0; i < messages.size(); ++i) {
    if (i > 0) text += "; ";
    text += messages[i];
  }
  return Error::New(std::move(text));
}

}  // namespace folderbeacon::base
