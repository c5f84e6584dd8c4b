// unicode.h answered by utf8proc itself.
#include <utf8proc.h>

#include "internal/base/unicode.h"

namespace folderbeacon::base::unicode {

// Separators are left out, so even the ASCII space gives false and a caller that counts it as
// printable must test for it. Control, format, private-use and unassigned characters fall to the
// default too.
bool IsGraphic(char32_t c) {
  switch (utf8proc_category(utf8proc_int32_t(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD:
    case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM:
    case UTF8PROC_CATEGORY_SC:
    case UTF8PROC_CATEGORY_SK:
    case UTF8PROC_CATEGORY_SO: return true;
    default: return false;
  }
}

size_t Decode(std::string_view text, int32_t& c) {
  utf8proc_int32_t decoded;
  // Four bytes are enough for any UTF-8 character. The explicit length also keeps the read inside
  // the view, which need not end in a NUL.
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                            utf8proc_ssize_t(text.size() < 4 ? text.size() : 4), &decoded);
  // Zero means empty input and a negative value invalid bytes. Reporting length 1 lets a caller's
  // loop move on: a truncated "\xe2\x82" comes out as two invalid bytes.
  if (n <= 0) {
    c = kInvalid;
    return 1;
  }
  c = decoded;
  return size_t(n);
}

void Encode(int32_t c, std::string& out) {
  utf8proc_uint8_t buf[4];
  // For a value outside the code points, such as kInvalid, the length is 0 and nothing is
  // appended.
  auto n = utf8proc_encode_char(c, buf);
  out.append(reinterpret_cast<const char*>(buf), size_t(n));
}

char32_t SimpleLower(char32_t c) { return char32_t(utf8proc_tolower(utf8proc_int32_t(c))); }

char32_t SimpleUpper(char32_t c) { return char32_t(utf8proc_toupper(utf8proc_int32_t(c))); }

}  // namespace folderbeacon::base::unicode
