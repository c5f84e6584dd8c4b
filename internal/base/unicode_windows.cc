#include <algorithm>
#include <iterator>

#include "internal/base/unicode.h"

namespace folderbeacon::base::unicode {

namespace {

struct CodeRange {
  char32_t first, last;
};

struct CodeMapping {
  char32_t from, to;
};

// kGraphic, kLower and kUpper: utf8proc's answers, compiled into tables by
// unicode_table_gen when building, so that both platforms agree.
#include "unicode_table.inc"

char32_t Map(const CodeMapping* begin, const CodeMapping* end, char32_t c) {
  const CodeMapping* it =
      std::lower_bound(begin, end, c, [](const CodeMapping& m, char32_t x) { return m.from < x; });
  return it != end && it->from == c ? it->to : c;
}

}  // namespace

bool IsGraphic(char32_t c) {
  const CodeRange* it = std::upper_bound(std::begin(kGraphic), std::end(kGraphic), c,
                                         [](char32_t x, const CodeRange& r) { return x < r.first; });
  return it != std::begin(kGraphic) && c <= std::prev(it)->last;
}

char32_t SimpleLower(char32_t c) { return Map(std::begin(kLower), std::end(kLower), c); }

char32_t SimpleUpper(char32_t c) { return Map(std::begin(kUpper), std::end(kUpper), c); }

}  // namespace folderbeacon::base::unicode
