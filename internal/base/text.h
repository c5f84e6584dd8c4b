// Text helpers over byte strings that are UTF-8 by convention but never
// validated: Unicode white space, simple case mappings, and the quoting of
// texts and paths in messages. Bytes that do not form valid UTF-8 are kept as they are
// and never count as white space or letters.
#pragma once

#include <string>
#include <string_view>

namespace folderbeacon::base {

/// True for the Unicode White_Space characters.
bool IsSpace(char32_t c);

/// `text` without Unicode white space at either end.
std::string_view TrimSpace(std::string_view text);

/// `text` with every character mapped by the Unicode simple lower-case
/// mapping ("İ" becomes "i"); invalid bytes unchanged.
std::string ToLower(std::string_view text);

/// True when `a` and `b` are equal under Unicode simple case folding.
bool EqualFold(std::string_view a, std::string_view b);

/// `text` in double quotes, with backslash escapes for the double quote, the
/// backslash, control bytes (\a \b \f \n \r \t \v, else \xNN), 0x7F and
/// invalid UTF-8 (\xNN), and other non-printable characters (\uNNNN or
/// \UNNNNNNNN). Printable: Unicode letters, marks, numbers, punctuation,
/// symbols and the ASCII space.
std::string Quote(std::string_view text);

/// The Windows `path` in double quotes as Windows writes it, backslashes
/// single ("C:\Program Files\x.exe" in quotes). What no Windows path can
/// hold is written as an escape that no Windows path can hold either, so a
/// message neither hides nor fakes a path: a character that is not
/// printable (as for Quote), and the double quote, "<" and ">", as
/// <U+XXXX> (four to six hex digits, upper case), and a byte that is not
/// valid UTF-8 as <0xNN>.
std::string QuoteWindowsPath(std::string_view path);

/// `path` in double quotes as this platform's messages write a path of its
/// own: Quote on Linux, QuoteWindowsPath on Windows.
std::string QuotePath(std::string_view path);

/// Calls `each` with every line of `text`, without its line feed; a last
/// line without one is a line too, and an empty `text` has none.
template <typename F>
void ForEachLine(std::string_view text, F each) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    each(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace folderbeacon::base
