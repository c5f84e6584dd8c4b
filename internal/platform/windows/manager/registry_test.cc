// The real registry, under a key of this test's own in HKCU\Software that it
// removes (under wine, the throwaway prefix's registry).
#include "internal/platform/windows/manager/registry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace folderbeacon::platform::windows_manager {
namespace {

TEST(RealRegistry, WritesReadsAndRemovesOnlyEmptyKeys) {
  const Registry registry = RealRegistry();
  // The process id keeps two runs at the same time apart. A key of that name that already exists
  // ends the test at once, because the removals below expect to find only what was written here.
  const std::string top = "Software\\FolderBeacon-test-" + std::to_string(GetCurrentProcessId());
  const std::string key = top + "\\shell\\open";
  const Hive user = Hive::kCurrentUser;
  ASSERT_FALSE(registry.exists(user, top));
  EXPECT_EQ(registry.read(user, key, ""), std::nullopt);

  // The bytes C3 A9 are one é in UTF-8, so getting them back unchanged checks the conversion in
  // both directions.
  ASSERT_TRUE(registry.write(user, key, "", "\"C:\\caf\xc3\xa9\\folderbeacon.exe\" \"%1\"").ok());
  ASSERT_TRUE(registry.write(user, top, "URL Protocol", "").ok());
  EXPECT_TRUE(registry.exists(user, top + "\\shell"));
  EXPECT_EQ(registry.read(user, key, ""), "\"C:\\caf\xc3\xa9\\folderbeacon.exe\" \"%1\"");
  // An empty text is still a value: it reads as "", whereas a missing name reads as nullopt.
  EXPECT_EQ(registry.read(user, top, "URL Protocol"), "");
  EXPECT_EQ(registry.read(user, top, "missing"), std::nullopt);
  ASSERT_TRUE(registry.write(user, top, "2", "caf\xc3\xa9").ok());
  using Strings = std::vector<std::pair<std::string, std::string>>;
  // Sorted because the registry's own order is not fixed; "2" comes before "URL Protocol".
  Strings strings = registry.strings(user, top);
  std::sort(strings.begin(), strings.end());
  EXPECT_EQ(strings, (Strings{{"2", "caf\xc3\xa9"}, {"URL Protocol", ""}}));
  EXPECT_EQ(registry.strings(user, top + "\\missing"), Strings{});
  ASSERT_TRUE(registry.removeValue(user, top, "2").ok());

  // Keys that hold a value or a key stay.
  EXPECT_TRUE(registry.removeKeyIfEmpty(user, key).ok());
  // Leaving a filled key alone counts as success, so only the exists check after it shows that
  // nothing went.
  EXPECT_TRUE(registry.removeKeyIfEmpty(user, top + "\\shell").ok());
  EXPECT_TRUE(registry.exists(user, key));
  EXPECT_TRUE(registry.removeValue(user, key, "").ok());
  EXPECT_TRUE(registry.removeValue(user, key, "").ok());
  // Deepest key first: shell is empty only once open is gone.
  for (const std::string& k : {key, top + "\\shell"}) EXPECT_TRUE(registry.removeKeyIfEmpty(user, k).ok());
  EXPECT_FALSE(registry.exists(user, top + "\\shell"));
  // The value "URL Protocol" keeps the key although its text is empty.
  EXPECT_TRUE(registry.removeKeyIfEmpty(user, top).ok());
  EXPECT_TRUE(registry.exists(user, top));
  EXPECT_TRUE(registry.removeValue(user, top, "URL Protocol").ok());
  EXPECT_TRUE(registry.removeKeyIfEmpty(user, top).ok());
  EXPECT_FALSE(registry.exists(user, top));
  EXPECT_TRUE(registry.removeKeyIfEmpty(user, top).ok());
}

}  // namespace
}  // namespace folderbeacon::platform::windows_manager
