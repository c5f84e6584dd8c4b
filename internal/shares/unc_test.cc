/*
 * Checks both directions of the UNC conversion against literal paths, then that writing undoes
 * reading for paths already in their clean backslash form.
 */
#include "internal/shares/unc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folderbeacon::shares {
namespace {

using url_parser::ShareLink;

TEST(ShareOfUNCPath, ReadsServerShareAndCleanedRest) {
  struct Case {
    std::string path;
    std::optional<ShareLink> share;
  };
  const std::vector<Case> cases = {
      {R"(\\fs\projects\Q3\report.pdf)", ShareLink{"fs", "projects", "Q3/report.pdf"}},
      {"//fs/projects/Q3/report.pdf", ShareLink{"fs", "projects", "Q3/report.pdf"}},
      {R"(\\fs\projects)", ShareLink{"fs", "projects", ""}},
      {R"(\\fs\projects\)", ShareLink{"fs", "projects", ""}},
      {R"(\\fs.corp.example\c$\a\.\b\..\c)", ShareLink{"fs.corp.example", "c$", "a/c"}},
      // ".." stops at the share, never climbs to the server.
      {R"(\\fs\projects\..\..\other)", ShareLink{"fs", "projects", "other"}},
      {R"(\\fs)", std::nullopt},
      {R"(\\fs\)", std::nullopt},
      {R"(\\fs\..\x)", std::nullopt},
      {R"(\\?\C:\x)", std::nullopt},
      {R"(\\.\PIPE\x)", std::nullopt},
      {R"(\\fs@SSL@443\DavWWWRoot\x)", std::nullopt},
      {R"(C:\x)", std::nullopt},
      {R"(\x\y)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ShareOfUNCPath(c.path), c.share) << c.path;
}

TEST(UNCPathOf, WritesBackslashes) {
  EXPECT_EQ(UNCPathOf({"fs", "projects", "Q3/report.pdf"}), R"(\\fs\projects\Q3\report.pdf)");
  EXPECT_EQ(UNCPathOf({"fs", "projects", ""}), R"(\\fs\projects)");
  // The dereference below needs paths that are read successfully. They must also be clean already,
  // since a "/" or a ".." would not come back as it was.
  for (const std::string path : {R"(\\fs\projects\Q3\a b.pdf)", R"(\\fs\projects)"}) {
    EXPECT_EQ(UNCPathOf(*ShareOfUNCPath(path)), path);
  }
}

}  // namespace
}  // namespace folderbeacon::shares
