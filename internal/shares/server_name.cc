/*
 * Compares server and share names byte by byte with only A to Z folded to a to z, so the result
 * doesn't depend on the locale and other bytes must match exactly.
 */
#include "internal/shares/server_name.h"

namespace folderbeacon::shares {

namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equalAsciiFold(std::string_view a, std::string_view b) {
  // Must come first: the loop indexes `b` by the length of `a`.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool SameServer(std::string_view a, std::string_view b) { return equalAsciiFold(a, b); }

bool SameShare(const url_parser::ShareLink& a, const url_parser::ShareLink& b) {
  return equalAsciiFold(a.server, b.server) && equalAsciiFold(a.share, b.share);
}

}  // namespace folderbeacon::shares
