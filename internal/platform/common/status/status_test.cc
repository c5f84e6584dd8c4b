/*
 * Checks the path comparison and the note clean-up with tables of inputs and expected results.
 * Both functions depend on their arguments alone, so the tests need no files or set-up.
 */
#include "internal/platform/common/status/status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folderbeacon::platform::status {
namespace {

// Rows in pairs separate the two rules. Case matters on "linux" and not on "windows", but cleaning
// follows slash rules on both: "C:/Tools/./bin/../X.exe" is reduced, while the same kind of path
// with backslashes is one name and keeps its dots.
TEST(SameExecutableTest, ComparesCleanedPaths) {
  struct Case {
    std::string os;
    std::string a;
    std::string b;
    bool want;
  };
  const Case cases[] = {
      {"linux", "/usr/bin/x", "/usr/bin/x", true},
      {"linux", "/usr/bin//x", "/usr/bin/x", true},
      {"linux", "/usr/bin/./x", "/usr/bin/x", true},
      {"linux", "/opt/a/../x", "/opt/x", true},
      {"linux", "/../usr/bin/x/", "/usr/bin/x", true},
      {"linux", "/usr/bin/X", "/usr/bin/x", false},
      {"linux", "", "", false},
      {"linux", "", "/usr/bin/x", false},
      {"linux", "/usr/bin/x", "", false},
      {"linux", "C:/Tools/X.exe", "c:/tools/x.exe", false},
      // The slash rules leave a backslash alone; it is part of a name.
      {"linux", "a\\b", "a/b", false},
      {"windows", "C:/Tools/X.exe", "c:/tools/x.exe", true},
      {"windows", "C:/Tools/./bin/../X.exe", "c:/tools/x.exe", true},
      {"windows", "C:\\Tools\\X.exe", "c:\\tools\\x.exe", true},
      {"windows", "C:\\Tools\\.\\X.exe", "C:\\Tools\\X.exe", false},
      {"windows", "C:\\Tools\\bin\\..\\X.exe", "C:\\Tools\\X.exe", false},
      {"windows", "C:\\Tools\\X.exe", "C:/Tools/X.exe", false},
      {"windows", "C:/Ärger/Ω.exe", "c:/ärger/ω.exe", true},
      {"windows", "", "", false},
      {"windows", "C:/a.exe", "C:/b.exe", false},
      // Only the exact name selects the Windows comparison.
      {"Windows", "C:/Tools/X.exe", "c:/tools/x.exe", false},
      {"", "C:/Tools/X.exe", "c:/tools/x.exe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.os + " " + c.a + " " + c.b);
    EXPECT_EQ(SameExecutable(c.os, c.a, c.b), c.want);
    // The same pair the other way round: the answer must not depend on which path comes first,
    // also when just one is empty.
    EXPECT_EQ(SameExecutable(c.os, c.b, c.a), c.want);
  }
}

// Trimming comes before the search for repeats, so "b " counts as a second "b". In the third row
// the ideographic space U+3000 is trimmed as well, and "b" stays ahead of "a" because order of
// appearance is kept, not sorted.
TEST(CleanNotesTest, TrimsDropsEmptyAndKeepsFirstOccurrence) {
  struct Case {
    std::vector<std::string> notes;
    std::vector<std::string> want;
  };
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
