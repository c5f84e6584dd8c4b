// The few character properties of the Unicode data that the text helpers
// need, for one code point at a time. The same answers on every platform:
// utf8proc's tables (on Windows, compiled from them when building).
#pragma once

namespace folderbeacon::base::unicode {

/// True for letters, marks, numbers, punctuation and symbols (the general
/// categories L, M, N, P and S).
bool IsGraphic(char32_t c);

/// The simple lower-case mapping of `c`; `c` when it has none.
char32_t SimpleLower(char32_t c);

/// The simple upper-case mapping of `c`; `c` when it has none.
char32_t SimpleUpper(char32_t c);

}  // namespace folderbeacon::base::unicode
