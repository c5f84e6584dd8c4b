/*
 * Percent-encodes a path one byte at a time, so a multi-byte character yields one escape per byte.
 */
#include "internal/base/uri.h"

namespace folderbeacon::base {

namespace {

bool staysInURIPath(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~$&+,/:;=@").find(char(c)) != std::string_view::npos;
}

}  // namespace

std::string EscapeURIPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size() * 3);
  for (char ch : path) {
    // Unsigned, because a byte such as 0xFF could be a negative char, and its shift would then
    // index outside kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (staysInURIPath(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

}  // namespace folderbeacon::base
