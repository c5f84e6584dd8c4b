#include "internal/base/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace folderbeacon::base {
namespace {

using namespace std::string_literals;

// Every Unicode White_Space character, as UTF-8.
const std::vector<std::string> kWhiteSpace = {
    "\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085", "\u00a0", "\u1680",
    "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
    "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000",
};

TEST(IsSpace, ExactlyTheWhiteSpaceCharacters) {
  for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00a0', U'\u1680', U'\u2000',
                     U'\u200a', U'\u2028', U'\u2029', U'\u202f', U'\u205f', U'\u3000'}) {
    EXPECT_TRUE(IsSpace(c)) << std::hex << uint32_t(c);
  }
  // Immediate neighbours of the set, such as U+0084 and U+0086 around U+0085, and characters like
  // U+200B and U+FEFF that are invisible yet lack the White_Space property.
  for (char32_t c : {U'\0', U'\x1c', U'\x1f', U'a', U'\u0084', U'\u0086', U'\u180e', U'\u1fff', U'\u200b',
                     U'\u2060', U'\ufeff', U'\u3001'}) {
    EXPECT_FALSE(IsSpace(c)) << std::hex << uint32_t(c);
  }
}

TEST(TrimSpace, EachWhiteSpaceCharacterAtBothEnds) {
  for (const std::string& space : kWhiteSpace) {
    // The inner blank must stay, and the doubled one at the end needs a second round of the
    // backward loop.
    EXPECT_EQ(TrimSpace(space + "a" + space + "b" + space + space), "a" + space + "b") << Quote(space);
    EXPECT_EQ(TrimSpace(space), "") << Quote(space);
  }
}

// Trimming from the back must not take part of a longer run for a blank. For the bytes 'x' C2 A0
// A0 the backward scan stops at C2, which decodes to two bytes and so ends one short of the end:
// nothing is cut. Without the 'x', the forward loop removes C2 A0 and leaves the last A0.
TEST(TrimSpace, KeepsEverythingElse) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"x", "x"},
      {" \t x y \r\n", "x y"},
      {"\0 x \0"s, "\0 x \0"s},
      // Invalid UTF-8 is never white space, not even the lone bytes of one.
      {" \xff ", "\xff"},
      {"\x85x\xa0", "\x85x\xa0"},
      {"x \xe3\x80", "x \xe3\x80"},
      {"\xc2 x", "\xc2 x"},
      {"\u200bx\ufeff", "\u200bx\ufeff"},
      // Stray continuation bytes next to a blank.
      {"\u2000\x80", "\x80"},
      {"\x80\u2000", "\x80"},
      {"\x80\x80\x80\x80\u3000", "\x80\x80\x80\x80"},
      {"\U0001f600\u3000\U0001f600 ", "\U0001f600\u3000\U0001f600"},
      {"\xc2\xa0\xa0", "\xa0"},
      {"x\xc2\xa0\xa0", "x\xc2\xa0\xa0"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(TrimSpace(text), want) << Quote(text);
}

// Each character is mapped without its context, so a capital sigma at the end of a word gives
// U+03C3, not the final form. The length may change: U+212A takes three bytes, its result one.
TEST(ToLower, SimpleLowerCaseMapping) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"ABC xyz 09", "abc xyz 09"},
      {"\u0130", "i"},  // İ
      {"\u00c4\u00d6\u00dc", "\u00e4\u00f6\u00fc"},
      {"\u03a3\u039f\u03a3", "\u03c3\u03bf\u03c3"},
      {"\u212a", "k"},       // Kelvin sign
      {"\u1e9e", "\u00df"},  // capital sharp s
      {"\u00df", "\u00df"},  // no one-character mapping: unchanged
      {"A\xff"
       "B\0C"s,
       "a\xff"
       "b\0c"s},
      {"\xc3", "\xc3"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(ToLower(text), want) << Quote(text);
}

TEST(EqualFold, SimpleCaseFolding) {
  struct Case {
    std::string a, b;
    bool want;
  };
  // Two characters match if upper-casing and then lower-casing brings them together: U+03C2 goes
  // to U+03A3 and on to U+03C3. An invalid byte decodes to -1, so \xff cannot equal a real U+FFFD.
  const std::vector<Case> cases = {
      {"", "", true},
      {"Go", "GO", true},
      {"C:\\Users\\Me", "c:\\users\\ME", true},
      {"a", "ab", false},
      {"ab", "a", false},
      {"\u00e9", "\u00c9", true},
      {"\u03c3", "\u03c2", true},  // σ ς
      {"\u03a3", "\u03c2", true},  // Σ ς
      {"k", "\u212a", true},       // Kelvin sign
      {"s", "\u017f", true},       // long s
      {"\u00df", "\u1e9e", true},  // ß ẞ
      {"\u00df", "ss", false},     // a full folding only
      // The Turkic dotted and dotless i fold only to themselves.
      {"\u0130", "i", false},
      {"\u0131", "I", false},
      {"\u0130", "\u0130", true},
      {"i", "I", true},
      // Invalid bytes match only themselves.
      {"\xff", "\xff", true},
      {"\xff", "\xfe", false},
      {"\xff", "\ufffd", false},
      {"a\0"s, "A\0"s, true},
      {"a\0"s, "A", false},
  };
  for (const Case& c : cases) EXPECT_EQ(EqualFold(c.a, c.b), c.want) << Quote(c.a) << " " << Quote(c.b);
}

TEST(Quote, EscapesLikeGo) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", R"("")"},
      {"abc ~", R"("abc ~")"},
      {R"(a"b\c)", R"("a\"b\\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {"\0\x01\x1b\x1f"s, R"("\x00\x01\x1b\x1f")"},
      {"\x7f", R"("\x7f")"},
      // Invalid UTF-8, byte by byte: stray, truncated, overlong, surrogate.
      {"\xff", R"("\xff")"},
      {"%\xe2\x82", R"("%\xe2\x82")"},
      {"\xc0\x80", R"("\xc0\x80")"},
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},
      // Non-printable characters.
      {"\u0085", R"("\u0085")"},
      {"\u00a0", R"("\u00a0")"},
      {"\u00ad", R"("\u00ad")"},
      {"\u2028", R"("\u2028")"},
      {"\ufeff", R"("\ufeff")"},
      {"\ue000", R"("\ue000")"},
      {"\U000e0001", R"("\U000e0001")"},
      {"\U0010ffff", R"("\U0010ffff")"},
      // Printable non-ASCII stays as it is: letters, marks, symbols.
      {"\u00e9t\u00e9 \u65e5\u672c", "\"\u00e9t\u00e9 \u65e5\u672c\""},
      {"e\u0301", "\"e\u0301\""},
      {"\u20ac\U0001f600", "\"\u20ac\U0001f600\""},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(Quote(text), want);
}

TEST(QuoteWindowsPath, BackslashesSingleAndEveryOtherByteShownOrEscaped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", R"("")"},
      {R"(C:\Program Files\Other\other.exe)", R"("C:\Program Files\Other\other.exe")"},
      {R"(\\fs\projects\Q3)", R"("\\fs\projects\Q3")"},
      {R"(\\?\UNC\evil\share\x)", R"("\\?\UNC\evil\share\x")"},
      {"C:/a b/~%#", R"("C:/a b/~%#")"},
      {"C:\\\u00e9t\u00e9\\\u65e5\u672c e\u0301", "\"C:\\\u00e9t\u00e9\\\u65e5\u672c e\u0301\""},
      // What no Windows path holds: the quote and the angle brackets, which
      // the escapes use, and control characters.
      {R"(a"b)", R"("a<U+0022>b")"},
      {"a<b>c", R"("a<U+003C>b<U+003E>c")"},
      {"C:\\x\n\r\t\0\x1f\x7f"s, R"("C:\x<U+000A><U+000D><U+0009><U+0000><U+001F><U+007F>")"},
      // Not printable: escaped as characters, never shown as they are.
      {"\u00a0\u00ad\u2028\ufeff", R"("<U+00A0><U+00AD><U+2028><U+FEFF>")"},
      {"\U000e0001\U0010ffff", R"("<U+E0001><U+10FFFF>")"},
      // Invalid UTF-8, byte by byte: stray, truncated, overlong, surrogate.
      {"\xff", R"("<0xFF>")"},
      {"%\xe2\x82", R"("%<0xE2><0x82>")"},
      {"\xc0\x80", R"("<0xC0><0x80>")"},
      {"\xed\xa0\x80", R"("<0xED><0xA0><0x80>")"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(QuoteWindowsPath(text), want) << Quote(text);
}

TEST(QuotePath, ThisPlatformsPaths) {
  const std::string path = R"(C:\dir\a"b)";
  EXPECT_EQ(QuotePath(path), FOLDERBEACON_TEST_ON_WINDOWS ? QuoteWindowsPath(path) : Quote(path));
}

}  // namespace
}  // namespace folderbeacon::base
