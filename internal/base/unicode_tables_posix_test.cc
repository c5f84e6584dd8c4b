#include <gtest/gtest.h>

#include "internal/base/code_tables.h"
#include "internal/base/unicode.h"

namespace folderbeacon::base::unicode {
namespace {

// The tables that the Windows build compiles in, made here by the same
// generator from the same utf8proc.
#include "unicode_table.inc"

TEST(UnicodeTable, AnswersAsUtf8procForEveryCodePoint) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    ASSERT_EQ(InRanges(kGraphic, c), IsGraphic(c)) << std::hex << uint32_t(c);
    ASSERT_EQ(Mapped(kLower, c), SimpleLower(c)) << std::hex << uint32_t(c);
    ASSERT_EQ(Mapped(kUpper, c), SimpleUpper(c)) << std::hex << uint32_t(c);
  }
}

}  // namespace
}  // namespace folderbeacon::base::unicode
