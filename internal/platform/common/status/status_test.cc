/*
 * Runs tables of inputs through the path comparison and the note clean-up, so a new edge case is
 * one more row.
 */
#include "internal/platform/common/status/status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folderbeacon::platform::status {
namespace {

TEST(SameExecutableTest, ComparesCleanedPaths) {
  struct Case {
    url_parser::Platform platform;
    std::string a;
    std::string b;
    bool want;
  };
  // Posix rows vary the lexical cleaning: "/../usr/bin/x/" loses the ".." at the root and the
  // trailing slash and becomes "/usr/bin/x". Windows rows add case folding, also beyond ASCII,
  // after that cleaning: "C:/Tools/./bin/../X.exe" becomes "C:/Tools/X.exe" and then matches
  // "c:/tools/x.exe".
  const Case cases[] = {
      {url_parser::Platform::kPosix, "/usr/bin/x", "/usr/bin/x", true},
      {url_parser::Platform::kPosix, "/usr/bin//x", "/usr/bin/x", true},
      {url_parser::Platform::kPosix, "/usr/bin/./x", "/usr/bin/x", true},
      {url_parser::Platform::kPosix, "/opt/a/../x", "/opt/x", true},
      {url_parser::Platform::kPosix, "/../usr/bin/x/", "/usr/bin/x", true},
      {url_parser::Platform::kPosix, "/usr/bin/X", "/usr/bin/x", false},
      {url_parser::Platform::kPosix, "", "", false},
      {url_parser::Platform::kPosix, "", "/usr/bin/x", false},
      {url_parser::Platform::kPosix, "/usr/bin/x", "", false},
      {url_parser::Platform::kPosix, "C:/Tools/X.exe", "c:/tools/x.exe", false},
      // The slash rules leave a backslash alone; it is part of a name.
      {url_parser::Platform::kPosix, "a\\b", "a/b", false},
      {url_parser::Platform::kWindows, "C:/Tools/X.exe", "c:/tools/x.exe", true},
      {url_parser::Platform::kWindows, "C:/Tools/./bin/../X.exe", "c:/tools/x.exe", true},
      {url_parser::Platform::kWindows, "C:\\Tools\\X.exe", "c:\\tools\\x.exe", true},
      {url_parser::Platform::kWindows, "C:\\Tools\\.\\X.exe", "C:\\Tools\\X.exe", false},
      {url_parser::Platform::kWindows, "C:\\Tools\\bin\\..\\X.exe", "C:\\Tools\\X.exe", false},
      {url_parser::Platform::kWindows, "C:\\Tools\\X.exe", "C:/Tools/X.exe", false},
      {url_parser::Platform::kWindows, "C:/Ärger/Ω.exe", "c:/ärger/ω.exe", true},
      {url_parser::Platform::kWindows, "", "", false},
      {url_parser::Platform::kWindows, "C:/a.exe", "C:/b.exe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.platform == url_parser::Platform::kWindows ? "windows " : "posix ") + c.a +
                 " " + c.b);
    EXPECT_EQ(SameExecutable(c.platform, c.a, c.b), c.want);
    // The swapped call holds the comparison to being symmetric, so each row needs to be written in
    // one order.
    EXPECT_EQ(SameExecutable(c.platform, c.b, c.a), c.want);
  }
}

TEST(CleanNotesTest, TrimsDropsEmptyAndKeepsFirstOccurrence) {
  struct Case {
    std::vector<std::string> notes;
    std::vector<std::string> want;
  };
  // In the third row "b " trims to the "b" already kept, and the last note trims to "a", since the
  // ideographic space U+3000 counts as white space too. The order stays "b", "a": the result is
  // not sorted.
  const Case cases[] = {
      {{" a ", "a", "", "b", "   "}, {"a", "b"}},
      {{}, {}},
      {{"b", "a", "b ", "\t\na\u3000"}, {"b", "a"}},
      // Case and inner white space make different notes.
      {{"A", "a", "a  b", "a b"}, {"A", "a", "a  b", "a b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanNotes(c.notes), c.want) << testing::PrintToString(c.notes);
  }
}

}  // namespace
}  // namespace folderbeacon::platform::status
