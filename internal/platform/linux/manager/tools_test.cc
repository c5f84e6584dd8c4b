/*
 * Checks how tryInOrder walks a list of attempts when tools are missing or fail. Each table row
 * says which tools exist and which of them fail, and the test turns that into stored results in a
 * FakeTools behind a fake Manager. It then compares the returned Outcome with the row field by
 * field.
 */
#include "internal/platform/linux/manager/tools.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "internal/platform/linux/manager/test_support.h"

namespace folderbeacon::platform::linux_manager {
namespace {

// Three ways to do a job; the attempts are a temporary, so the outcome must
// not refer back to them.
std::vector<Attempt> threeWays() {
  return {{"one", {"a"}, "one failed: "}, {"two", {"b"}, std::nullopt}, {"three", {"c"}, "three failed: "}};
}

TEST(TryInOrderTest, StopsAtTheFirstSuccessAndCollectsTheFailuresBefore) {
  struct Case {
    std::set<std::string> found;
    std::set<std::string> failing;
    bool wantAnyFound;
    // An index into the whole list, so tools that are skipped or fail still count: with "one" and
    // "two" failing, "three" gives 2.
    std::optional<std::size_t> wantSucceeded;
    std::vector<std::string> wantFailures;
  };
  const Case cases[] = {
      {{"one", "two", "three"}, {}, true, 0, {}},
      {{"one", "two", "three"}, {"one"}, true, 1, {"one failed: exit status 1"}},
      // A failure without words leaves no message.
      {{"one", "two", "three"}, {"one", "two"}, true, 2, {"one failed: exit status 1"}},
      {{"two", "three"}, {"two", "three"}, true, std::nullopt, {"three failed: exit status 1"}},
      {{}, {}, false, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.found) + " failing " + testing::PrintToString(c.failing));
    FakeTools tools{c.found};
    // Stored under the bare name: the run's key is "one a", which has no result, so the fake falls
    // back to "one".
    for (const std::string& name : c.failing) tools.results[name] = {"", Error::New("exit status 1")};
    for (const std::string& name : c.found) {
      if (c.failing.count(name) == 0) tools.results[name] = {"output of " + name, {}};
    }
    // The Manager keeps a pointer to `tools`, which must therefore outlive it.
    const Manager m = fakeManager("/home/u", &tools);
    const Outcome got = tryInOrder(m, threeWays());
    EXPECT_EQ(got.anyFound, c.wantAnyFound);
    EXPECT_EQ(got.succeeded, c.wantSucceeded);
    EXPECT_EQ(got.failures, c.wantFailures);
    if (c.wantSucceeded) {
      EXPECT_EQ(got.output, "output of " + threeWays()[*c.wantSucceeded].tool);
    } else {
      EXPECT_EQ(got.output, "");
    }
  }
}

}  // namespace
}  // namespace folderbeacon::platform::linux_manager
