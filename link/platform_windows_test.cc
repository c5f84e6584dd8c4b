// What only the Windows platform under folderbeacon-link does: a UNC path
// gets its share's link, and the file is not looked at.
#include <gtest/gtest.h>

#include "link/platform.h"

namespace folderbeacon::link {
namespace {

TEST(SystemPathLinker, DoesNotLookAtAFileOnAShare) {
  const base::Result<PathLink> link = SystemPathLinker(false)(R"(\\fs\projects\Q3\a b.pdf)");
  ASSERT_TRUE(link.ok()) << link.err.message();
  EXPECT_EQ(link.value.link, "folderbeacon://fs/projects/Q3/a%20b.pdf");
  EXPECT_EQ(link.value.name, "a b.pdf");
  EXPECT_TRUE(link.value.missing.ok()) << link.value.missing.message();
}

TEST(SystemPathLinker, RefusesWhatIsNoUTF8) {
  const base::Result<PathLink> link = SystemPathLinker(false)("C:\\a\xff");
  EXPECT_EQ(link.err.message(), "cannot link \"C:\\a<0xFF>\": it holds bytes that are not UTF-8");
}

}  // namespace
}  // namespace folderbeacon::link
