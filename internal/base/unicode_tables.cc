// unicode.h for a build without utf8proc: its answers compiled in as tables
// by unicode_table_gen, and its strict UTF-8 rules written out.
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/base/code_tables.h"
#include "internal/base/unicode.h"

namespace folderbeacon::base::unicode {

namespace {

// kGraphic, kLower and kUpper: utf8proc's answers, compiled into tables by
// unicode_table_gen when building, so that both platforms agree.
#include "unicode_table.inc"

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// utf8proc_iterate's rules, written out: the second byte's range excludes
// the overlong forms, the surrogates and what lies above U+10FFFF.
size_t Decode(std::string_view text, int32_t& c) {
  c = kInvalid;
  if (text.empty()) return 1;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char b = s[0];
  if (b < 0x80) {
    c = b;
    return 1;
  }
  size_t n;
  int32_t value;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2, value = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, value = b & 0x0F;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, value = b & 0x07;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  if (text.size() < n || s[1] < low || s[1] > high) return 1;
  for (size_t i = 1; i < n; ++i) {
    if (!IsContinuation(s[i])) return 1;
    value = (value << 6) | (s[i] & 0x3F);
  }
  c = value;
  return n;
}

void Encode(int32_t c, std::string& out) {
  const auto u = uint32_t(c);
  if (u < 0x80) {
    out += char(u);
  } else if (u < 0x800) {
    out += char(0xC0 | (u >> 6));
    out += char(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += char(0xE0 | (u >> 12));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  } else {
    out += char(0xF0 | (u >> 18));
    out += char(0x80 | ((u >> 12) & 0x3F));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  }
}

bool IsGraphic(char32_t c) { return InRanges(kGraphic, c); }

char32_t SimpleLower(char32_t c) { return Mapped(kLower, c); }

char32_t SimpleUpper(char32_t c) { return Mapped(kUpper, c); }

}  // namespace folderbeacon::base::unicode
