// Lookups in sorted tables of code points, the form in which unicode_table_gen
// writes utf8proc's answers for a platform without utf8proc.
#pragma once

#include <algorithm>
#include <span>

namespace folderbeacon::base::unicode {

/// The code points first..last, both included.
struct CodeRange {
  char32_t first, last;
};

/// A code point and what a mapping makes of it.
struct CodeMapping {
  char32_t from, to;
};

/// True when `c` lies in one of `ranges` (sorted, not overlapping).
inline bool InRanges(std::span<const CodeRange> ranges, char32_t c) {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                             [](char32_t x, const CodeRange& r) { return x < r.first; });
  return it != ranges.begin() && c <= (it - 1)->last;
}

/// What `mappings` (sorted by `from`) make of `c`; `c` when none names it.
inline char32_t Mapped(std::span<const CodeMapping> mappings, char32_t c) {
  auto it = std::lower_bound(mappings.begin(), mappings.end(), c,
                             [](const CodeMapping& m, char32_t x) { return m.from < x; });
  return it != mappings.end() && it->from == c ? it->to : c;
}

}  // namespace folderbeacon::base::unicode
