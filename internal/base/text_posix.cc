/*
 * Quotes paths in messages with the same backslash escapes as other text.
 */
#include "internal/base/text.h"

namespace folderbeacon::base {

std::string QuotePath(std::string_view path) { return Quote(path); }

}  // namespace folderbeacon::base
