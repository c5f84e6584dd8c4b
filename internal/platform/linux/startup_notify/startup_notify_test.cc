/*
 * Pins the bytes of the X11 remove message, the way it is cut into pieces, and the case where
 * EndSequence has no display to talk to. None of the tests needs a running display server.
 */
#include "internal/platform/linux/startup_notify/startup_notify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folderbeacon::platform::startup_notify {
namespace {

using namespace std::string_literals;

TEST(RemoveMessage, QuotesTheIDAndEndsWithNUL) {
  struct Case {
    std::string id;
    std::string want;
  };
  // The s suffix keeps the final NUL in the expected string; a plain literal would be cut at it.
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

// Empty input gives no piece, exactly 20 bytes give one without padding, and 21 bytes give a
// second holding one byte and 19 NULs.
TEST(ClientMessagePieces, CutsIntoTwentyBytesPaddedWithNUL) {
  EXPECT_EQ(ClientMessagePieces(""), std::vector<std::string>{});
  EXPECT_EQ(ClientMessagePieces("abc"), std::vector<std::string>{"abc" + std::string(17, '\0')});
  const std::string twenty(20, 'x');
  EXPECT_EQ(ClientMessagePieces(twenty), std::vector<std::string>{twenty});
  EXPECT_EQ(ClientMessagePieces(twenty + "y"),
            (std::vector<std::string>{twenty, "y" + std::string(19, '\0')}));
}

// Null and empty both count as unset, so no connection is tried and the result is ok.
TEST(EndSequence, DoesNothingWithoutADisplay) {
  EXPECT_TRUE(EndSequence("id_TIME5", nullptr, nullptr, std::chrono::milliseconds(0)).ok());
  EXPECT_TRUE(EndSequence("id_TIME5", "", "", std::chrono::milliseconds(0)).ok());
}

}  // namespace
}  // namespace folderbeacon::platform::startup_notify
