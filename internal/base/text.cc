#include "internal/base/text.h"

#include <utf8proc.h>

namespace folderbeacon::base {

namespace {

// Decodes one character at the start of `text`. Returns its length in bytes
// (at least 1), with `c` set to -1 for an invalid byte.
size_t Decode(std::string_view text, utf8proc_int32_t& c) {
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                            utf8proc_ssize_t(text.size() < 4 ? text.size() : 4), &c);
  if (n <= 0) {
    c = -1;
    return 1;
  }
  return size_t(n);
}

void Encode(utf8proc_int32_t c, std::string& out) {
  utf8proc_uint8_t buf[4];
  auto n = utf8proc_encode_char(c, buf);
  out.append(reinterpret_cast<const char*>(buf), size_t(n));
}

bool IsPrint(utf8proc_int32_t c) {
  if (c == ' ') return true;
  switch (utf8proc_category(c)) {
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

void AppendHex(std::string& out, unsigned long value, int digits) {
  static const char kHex[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

// Simple case folding, as the orbit of upper and lower mappings. The dotted
// capital I and the dotless small i are left alone: their mappings to "i" and
// "I" are Turkic special cases, and simple folding keeps them apart.
utf8proc_int32_t Fold(utf8proc_int32_t c) {
  if (c == 0x130 || c == 0x131) return c;
  return utf8proc_tolower(utf8proc_toupper(c));
}

}  // namespace

bool IsSpace(char32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view TrimSpace(std::string_view text) {
  // Only the ends are looked at, so a long text costs no more than its blanks.
  size_t begin = 0;
  while (begin < text.size()) {
    utf8proc_int32_t c;
    size_t n = Decode(text.substr(begin), c);
    if (c < 0 || !IsSpace(char32_t(c))) break;
    begin += n;
  }
  size_t end = text.size();
  while (end > begin) {
    // The last character starts at the nearest byte before `end` that is not
    // a continuation byte; it counts only if it decodes to exactly `end`.
    size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    utf8proc_int32_t c;
    size_t n = Decode(text.substr(start, end - start), c);
    if (c < 0 || start + n != end || !IsSpace(char32_t(c))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string ToLower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    utf8proc_int32_t c;
    size_t n = Decode(text.substr(i), c);
    if (c < 0) {
      out += text[i];
    } else {
      Encode(utf8proc_tolower(c), out);
    }
    i += n;
  }
  return out;
}

bool EqualFold(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    utf8proc_int32_t ca, cb;
    size_t na = Decode(a.substr(i), ca);
    size_t nb = Decode(b.substr(j), cb);
    if (ca < 0 || cb < 0) {
      // Invalid bytes match only themselves.
      if (ca != cb || a[i] != b[j]) return false;
    } else if (ca != cb && Fold(ca) != Fold(cb)) {
      return false;
    }
    i += na;
    j += nb;
  }
  return i == a.size() && j == b.size();
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    utf8proc_int32_t c;
    size_t n = Decode(text.substr(i), c);
    if (c < 0) {
      out += "\\x";
      AppendHex(out, static_cast<unsigned char>(text[i]), 2);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (IsPrint(c)) {
      out.append(text.substr(i, n));
    } else {
      switch (c) {
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        default:
          if (c < ' ' || c == 0x7F) {
            out += "\\x";
            AppendHex(out, static_cast<unsigned long>(c), 2);
          } else if (c < 0x10000) {
            out += "\\u";
            AppendHex(out, static_cast<unsigned long>(c), 4);
          } else {
            out += "\\U";
            AppendHex(out, static_cast<unsigned long>(c), 8);
          }
      }
    }
    i += n;
  }
  out += '"';
  return out;
}

}  // namespace folderbeacon::base
