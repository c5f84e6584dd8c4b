#include "internal/base/text.h"

#include <cstdint>

#include "internal/base/unicode.h"

namespace folderbeacon::base {

namespace {

// A decoded character, or kInvalid for a byte that starts no valid UTF-8
// sequence.
using CodePoint = int32_t;
constexpr CodePoint kInvalid = unicode::kInvalid;
using unicode::Decode;
using unicode::Encode;

bool IsPrint(CodePoint c) { return c == ' ' || unicode::IsGraphic(char32_t(c)); }

void AppendHex(std::string& out, unsigned long value, int digits) {
  static const char kHex[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

// Simple case folding, as the orbit of upper and lower mappings. The dotted
// capital I and the dotless small i are left alone: their mappings to "i" and
// "I" are Turkic special cases, and simple folding keeps them apart.
CodePoint Fold(CodePoint c) {
  if (c == 0x130 || c == 0x131) return c;
  return CodePoint(unicode::SimpleLower(unicode::SimpleUpper(char32_t(c))));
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
    CodePoint c;
    size_t n = Decode(text.substr(begin), c);
    if (c == kInvalid || !IsSpace(char32_t(c))) break;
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
    CodePoint c;
    size_t n = Decode(text.substr(start, end - start), c);
    if (c == kInvalid || start + n != end || !IsSpace(char32_t(c))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string ToLower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    CodePoint c;
    size_t n = Decode(text.substr(i), c);
    if (c == kInvalid) {
      out += text[i];
    } else {
      Encode(CodePoint(unicode::SimpleLower(char32_t(c))), out);
    }
    i += n;
  }
  return out;
}

bool EqualFold(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    CodePoint ca, cb;
    size_t na = Decode(a.substr(i), ca);
    size_t nb = Decode(b.substr(j), cb);
    if (ca == kInvalid || cb == kInvalid) {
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
    CodePoint c;
    size_t n = Decode(text.substr(i), c);
    if (c == kInvalid) {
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

std::string QuoteWindowsPath(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (size_t i = 0; i < path.size();) {
    CodePoint c;
    size_t n = Decode(path.substr(i), c);
    if (c == kInvalid) {
      const auto byte = static_cast<unsigned char>(path[i]);
      out += "<0x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
      out += '>';
    } else if (IsPrint(c) && c != '"' && c != '<' && c != '>') {
      out.append(path.substr(i, n));
    } else {
      out += "<U+";
      const int digits = c < 0x10000 ? 4 : c < 0x100000 ? 5 : 6;
      for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
      out += '>';
    }
    i += n;
  }
  out += '"';
  return out;
}

}  // namespace folderbeacon::base
