// What only the Linux platform under folderbeacon-link does: URIs as the
// file managers hand them over.
#include <gtest/gtest.h>

#include "link/platform.h"

namespace folderbeacon::link {
namespace {

TEST(SystemPathLinker, ReadsURIsWhenAsked) {
  struct Case {
    std::string arg, link, name, error;
  };
  const std::vector<Case> cases = {
      // A file on a share the file manager has not mounted exists only on
      // the server: it is not looked at.
      {"smb://fs/projects/Q3/a%20b.pdf", "folderbeacon://fs/projects/Q3/a%20b.pdf", "a b.pdf", ""},
      {"file:///folderbeacon-platform-test/a%20b", "folderbeacon:/folderbeacon-platform-test/a%20b", "a b",
       ""},
      {"/folderbeacon-platform-test/a%20b", "folderbeacon:/folderbeacon-platform-test/a%2520b", "a%20b", ""},
      {"http://example.org/a", "", "", "not a local file URI: \"http://example.org/a\""},
  };
  const PathLinker linker = SystemPathLinker(true);
  for (const Case& c : cases) {
    const base::Result<PathLink> link = linker(c.arg);
    EXPECT_EQ(link.err.message(), c.error) << c.arg;
    if (!link.ok()) continue;
    EXPECT_EQ(link.value.link, c.link) << c.arg;
    EXPECT_EQ(link.value.name, c.name) << c.arg;
    EXPECT_EQ(link.value.missing.ok(), c.arg.starts_with("smb:")) << c.arg;
  }
}

}  // namespace
}  // namespace folderbeacon::link
