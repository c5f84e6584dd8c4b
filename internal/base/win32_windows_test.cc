#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "internal/base/win32.h"

namespace folderbeacon::base {
namespace {

using namespace std::string_literals;

TEST(Win32ErrorText, LowerCaseSystemReason) {
  // The texts are the system's own (wine's are shorter than Windows'): only
  // their form is the same everywhere.
  for (unsigned long code :
       {ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_SHARING_VIOLATION}) {
    const std::string text = Win32ErrorText(code);
    ASSERT_FALSE(text.empty()) << code;
    EXPECT_TRUE(text[0] < 'A' || text[0] > 'Z') << text;
    EXPECT_EQ(text.find_first_of(".\r\n"), std::string::npos) << text;
    EXPECT_NE(text, "error " + std::to_string(code));
  }
  EXPECT_EQ(Win32ErrorText(0xDEADBEEF), "error 3735928559");
  EXPECT_EQ(Win32PathError("open", "C:\\x y", ERROR_ACCESS_DENIED).message(),
            "open C:\\x y: " + Win32ErrorText(ERROR_ACCESS_DENIED));
}

TEST(Widen, RefusesWhatIsNotUtf8) {
  EXPECT_EQ(Widen(""), std::wstring());
  EXPECT_EQ(Widen("C:\\Temp\\\u00e9t\u00e9 \U0001f600"), L"C:\\Temp\\\u00e9t\u00e9 \U0001f600");
  EXPECT_EQ(Widen("a\0b"s), L"a\0b"s);
  for (const std::string& bad : {"\xff"s, "a\xc3"s, "\xc0\x80"s, "\xed\xa0\x80"s, "\xf4\x90\x80\x80"s}) {
    EXPECT_FALSE(Widen(bad).has_value()) << bad;
  }
}

TEST(Narrow, UtF8OfUtf16) {
  EXPECT_EQ(Narrow(L""), "");
  EXPECT_EQ(Narrow(L"C:\\\u65e5\u672c \U0001f600"), "C:\\\u65e5\u672c \U0001f600");
  EXPECT_EQ(Narrow(L"a\0b"s), "a\0b"s);
  // A lone surrogate keeps its own bytes, which Widen refuses: never U+FFFD,
  // the name of another file.
  const struct {
    std::wstring wide;
    std::string narrow;
  } lone[] = {
      {std::wstring(1, wchar_t(0xD800)), "\xed\xa0\x80"},
      {L"x"s + wchar_t(0xDFFF), "x\xed\xbf\xbf"},
      {std::wstring{wchar_t(0xDC00), wchar_t(0xD800)}, "\xed\xb0\x80\xed\xa0\x80"},
  };
  for (const auto& [wide, narrow] : lone) {
    EXPECT_EQ(Narrow(wide), narrow);
    EXPECT_FALSE(Widen(Narrow(wide)).has_value()) << narrow;
  }
}

}  // namespace
}  // namespace folderbeacon::base
