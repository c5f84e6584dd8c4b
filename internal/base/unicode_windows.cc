#include "internal/base/code_tables.h"
#include "internal/base/unicode.h"

namespace folderbeacon::base::unicode {

namespace {

// kGraphic, kLower and kUpper: utf8proc's answers, compiled into tables by
// unicode_table_gen when building, so that both platforms agree.
#include "unicode_table.inc"

}  // namespace

bool IsGraphic(char32_t c) { return InRanges(kGraphic, c); }

char32_t SimpleLower(char32_t c) { return Mapped(kLower, c); }

char32_t SimpleUpper(char32_t c) { return Mapped(kUpper, c); }

}  // namespace folderbeacon::base::unicode
