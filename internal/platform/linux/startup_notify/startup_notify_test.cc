/*
 * Checks the message text, its cutting into pieces, and the choice between the Wayland and X11
 * routes. EndSequence is driven only as far as finding no display set or failing to connect, so
 * these tests need no running desktop.
 */
#include "internal/platform/linux/startup_notify/startup_notify.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "internal/system/test_support.h"

namespace folderbeacon::platform::startup_notify {
namespace {

using namespace std::string_literals;

constexpr std::chrono::milliseconds kNoWait{0};

TEST(RemoveMessage, QuotesTheIDAndEndsWithNUL) {
  struct Case {
    std::string id;
    std::string want;
  };
  // The s suffix keeps the written NUL in each expected string, which a conversion from a plain
  // literal would drop. In q"uote\d the quote and the backslash each gain a backslash, giving
  // q\"uote\\d.
  const Case cases[] = {
      {"kwin-7", "remove: ID=\"kwin-7\"\0"s},
      {"firefox-esr-12-host-folderbeacon-0_TIME82635",
       "remove: ID=\"firefox-esr-12-host-folderbeacon-0_TIME82635\"\0"s},
      {"a b", "remove: ID=\"a b\"\0"s},
      {"q\"uote\\d", "remove: ID=\"q\\\"uote\\\\d\"\0"s},
      {"", "remove: ID=\"\"\0"s},
  };
  for (const Case& c : cases) EXPECT_EQ(RemoveMessage(c.id), c.want) << c.id;
}

TEST(ClientMessagePieces, CutsIntoTwentyBytesPaddedWithNUL) {
  EXPECT_EQ(ClientMessagePieces(""), std::vector<std::string>{});
  EXPECT_EQ(ClientMessagePieces("abc"), std::vector<std::string>{"abc" + std::string(17, '\0')});
  const std::string twenty(20, 'x');
  // Exactly 20 bytes make one piece: the loop's next start, 20, is no longer below the size, so no
  // piece of padding alone follows.
  EXPECT_EQ(ClientMessagePieces(twenty), std::vector<std::string>{twenty});
  EXPECT_EQ(ClientMessagePieces(twenty + "y"),
            (std::vector<std::string>{twenty, "y" + std::string(19, '\0')}));
}

TEST(EndSequence, DoesNothingWithoutADisplay) {
  EXPECT_TRUE(EndSequence("id_TIME5", nullptr, nullptr, kNoWait).ok());
  EXPECT_TRUE(EndSequence("id_TIME5", "", "", kNoWait).ok());
}

TEST(EndSequence, LoadsTheSessionsLibraryAndSaysWhenTheDisplayCannotBeReached) {
  struct Case {
    std::optional<std::string> waylandDisplay, x11Display;
    std::string want;
  };
  const Case cases[] = {
      {"/nonexistent/folderbeacon-test", std::nullopt, "cannot connect to the Wayland display"},
      // A Wayland session's id is the compositor's alone, whatever DISPLAY says.
      {"/nonexistent/folderbeacon-test", ":0", "cannot connect to the Wayland display"},
      {std::nullopt, ":folderbeacon-none", "cannot connect to the X display"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    // The libraries connect to the displays that the environment names.
    system::ScopedEnv wayland("WAYLAND_DISPLAY", c.waylandDisplay);
    system::ScopedEnv x11("DISPLAY", c.x11Display);
    // The arguments only choose the route, while the Wayland connection takes its display from the
    // environment; reading them from there keeps the two in step.
    const base::Error err = EndSequence("id_TIME5", getenv("WAYLAND_DISPLAY"), getenv("DISPLAY"), kNoWait);
    EXPECT_EQ(err.message(), c.want);
  }
}

// Comparing with an empty list, rather than checking its size, prints the loader's reasons when
// this fails.
TEST(LibraryProblems, NoneWhereBothLibrariesAreInstalled) {
  // The build needs their development files, which need the libraries.
  EXPECT_EQ(LibraryProblems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace folderbeacon::platform::startup_notify
