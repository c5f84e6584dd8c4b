/*
 * Checks the path functions that work on text alone, with tables of inputs and expected results.
 * CleanPath and JoinPath are tested with forward slashes, and a backslash in their input is an
 * ordinary byte. The Windows predicates are called by their own names, so their rules are tested
 * apart from the platform's choice.
 */
#include "internal/base/path.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace folderbeacon::base {
namespace {

using namespace std::string_literals;

// A ".." removes the name before it, stays when a relative path has none left, and vanishes at the
// root. In "abc/def/../../../ghi/jkl/../../../mno" the first three use up "abc" and "def" and
// leave one, the next three use up "ghi" and "jkl" and leave another: "../../mno".
TEST(CleanPath, Table) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      // Already clean.
      {"", "."},
      {".", "."},
      {"/", "/"},
      {"abc", "abc"},
      {"/abc/def", "/abc/def"},
      {"..", ".."},
      {"../../abc", "../../abc"},
      // Trailing and doubled slashes.
      {"abc/", "abc"},
      {"./", "."},
      {"../", ".."},
      {"//abc//def//", "/abc/def"},
      {"///", "/"},
      // "." elements.
      {"abc/./def", "abc/def"},
      {"/./abc/.", "/abc"},
      // ".." elements.
      {"abc/def/../ghi/../jkl", "abc/jkl"},
      {"abc/def/../..", "."},
      {"abc/def/../../..", ".."},
      {"abc/../../././../def", "../../def"},
      {"abc/def/../../../ghi/jkl/../../../mno", "../../mno"},
      {"../x/..", ".."},
      {"/abc/def/../../..", "/"},
      {"/..", "/"},
      {"/../../x/..", "/"},
      {"/a/b/../../../c", "/c"},
      // A leading "~" is a name like any other.
      {"~/../x", "x"},
      {"~/..", "."},
      {"~/../../x", "../x"},
      // Names that only look like dots, and bytes that are not separators.
      {"/.../.a/a./..a", "/.../.a/a./..a"},
      {"a\\..\\b", "a\\..\\b"},
      {"/a\0b/../c"s, "/c"},
      {"/a\0b"s, "/a\0b"s},
      {"/ /x/ ", "/ /x/ "},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(CleanPath(path), want) << path;
}

// With nothing but empty elements the result is "", not the "." that CleanPath gives for "". A
// leading slash in a later element does not restart the path: "a" and "/../b" give "b".
TEST(JoinPath, SkipsEmptyElementsAndCleans) {
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
      {{}, ""},           {{"", ""}, ""},           {{"a", "b"}, "a/b"},   {{"", "/x"}, "/x"},
      {{"a", ""}, "a"},   {{"/a/", "/b/"}, "/a/b"}, {{"a", "/../b"}, "b"}, {{"h", "/../.."}, ".."},
      {{"/", ".."}, "/"},
  };
  for (const auto& [elements, want] : cases) {
    std::string shown;
    // Brackets make empty elements visible in a failure: "a" and "" show as [a][].
    for (std::string_view e : elements) shown.append("[").append(e).append("]");
    EXPECT_EQ(JoinPath(elements), want) << shown;
  }
}

// "C:x" has a drive but is relative to that drive's current directory, and "\x" has a root but no
// drive, so neither is absolute.
TEST(IsWindowsAbsolutePath, ADriveAndSeparatorOrTwoSeparators) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {R"(C:\)", true}, {"c:/x", true}, {R"(\\fs\share)", true}, {"//fs/share", true}, {R"(\/fs)", true},
      {"C:", false},    {"C:x", false}, {R"(\x)", false},        {"/x", false},        {"1:\\x", false},
      {"", false},      {"x", false},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(IsWindowsAbsolutePath(path), want) << path;
  EXPECT_TRUE(IsWindowsSeparator('\\'));
  EXPECT_TRUE(IsWindowsSeparator('/'));
  EXPECT_FALSE(IsWindowsSeparator(':'));
}

}  // namespace
}  // namespace folderbeacon::base
