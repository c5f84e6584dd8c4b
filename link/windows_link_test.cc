// Links on Windows with a fake network client: a mapped drive's path names
// its share.
#include "link/windows_link.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "internal/url_parser/url_parser.h"

namespace folderbeacon::link {
namespace {

system::Network driveP() {
  system::Network network;
  network.connectionOf = [](const std::string&) { return std::optional<std::string>(); };
  network.universalNameOf = [](const std::string& path) -> std::optional<std::string> {
    // Asked about a drive's path only.
    EXPECT_EQ(path[1], ':') << path;
    if (path.rfind("P:\\", 0) != 0) return std::nullopt;
    return R"(\\fs\projects)" + (path.size() > 3 ? path.substr(2) : "");
  };
  return network;
}

TEST(LinkOfWindowsPath, GivesAMappedDrivesPathItsShareLink) {
  struct Case {
    std::string path, link, name;
    std::optional<url_parser::ShareLink> share;
  };
  const std::vector<Case> cases = {
      {R"(P:\Q3\report.pdf)", "folderbeacon://fs/projects/Q3/report.pdf", "report.pdf",
       url_parser::ShareLink{"fs", "projects", "Q3/report.pdf"}},
      {R"(P:\)", "folderbeacon://fs/projects", "projects", url_parser::ShareLink{"fs", "projects", ""}},
      {R"(\\fs\projects\a b.pdf)", "folderbeacon://fs/projects/a%20b.pdf", "a b.pdf",
       url_parser::ShareLink{"fs", "projects", "a b.pdf"}},
      {R"(C:\Users\me\a b.pdf)", "folderbeacon:///C:/Users/me/a%20b.pdf", "a b.pdf", std::nullopt},
  };
  for (const Case& c : cases) {
    const base::Result<WindowsLink> link = LinkOfWindowsPath(c.path, driveP());
    ASSERT_TRUE(link.ok()) << c.path << ": " << link.err.message();
    EXPECT_EQ(link.value.link, c.link) << c.path;
    EXPECT_EQ(link.value.name, c.name) << c.path;
    // Parses the link just built, so escaping and parsing must agree: a%20b.pdf has to come back
    // as "a b.pdf".
    EXPECT_EQ(url_parser::ShareLinkOf(link.value.link), c.share) << c.path;
  }
  // The space at the end survives the change from drive to share, and the error names both
  // spellings.
  const base::Result<WindowsLink> bad = LinkOfWindowsPath(R"(P:\a )", driveP());
  EXPECT_EQ(
      bad.err.message(),
      R"("P:\a " is \\fs\projects\a : cannot link "\\fs\projects\a ": links drop white space at the end of a )"
      "path");
}

}  // namespace
}  // namespace folderbeacon::link
