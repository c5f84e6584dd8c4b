// The few character properties of the Unicode data that the text helpers
// need, for one code point at a time, and UTF-8 one character at a time. The
// same answers on every platform: utf8proc's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace folderbeacon::base::unicode {

/// What Decode gives for a byte that starts no valid UTF-8 sequence.
constexpr int32_t kInvalid = -1;

/// Decodes one character at the start of `text` by the strict rules of UTF-8
/// (no overlong forms, no surrogates, nothing above U+10FFFF). Returns its
/// length in bytes (at least 1), with `c` set to kInvalid for an invalid byte.
size_t Decode(std::string_view text, int32_t& c);

/// Appends the UTF-8 form of the code point `c` to `out`; for a surrogate,
/// its own three bytes, as WTF-8 writes a lone one.
void Encode(int32_t c, std::string& out);

/// True for letters, marks, numbers, punctuation and symbols (the general
/// categories L, M, N, P and S).
bool IsGraphic(char32_t c);

/// The simple lower-case mapping of `c`; `c` when it has none.
char32_t SimpleLower(char32_t c);

/// The simple upper-case mapping of `c`; `c` when it has none.
char32_t SimpleUpper(char32_t c);

}  // namespace folderbeacon::base::unicode
