/*
 * Table test of the path escaping: the bytes kept, the bytes escaped, and the empty path.
 */
#include "internal/base/uri.h"

#include <gtest/gtest.h>

#include <string>

namespace folderbeacon::base {
namespace {

using namespace std::string_literals;

// A percent sign is escaped too, so a path that already holds "%20" would come out with "%2520".
TEST(EscapeURIPath, KeepsThePathCharactersAndEscapesEveryOtherByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"/AZaz09-._~$&+,/:;=@", "/AZaz09-._~$&+,/:;=@"},
      {"a b%c?d#e", "a%20b%25c%3Fd%23e"},
      {"'\"\\!()*[]", "%27%22%5C%21%28%29%2A%5B%5D"},
      {"\x01\x7f\x80\xff", "%01%7F%80%FF"},
      {"a\0b"s, "a%00b"},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(EscapeURIPath(path), want) << path;
}

}  // namespace
}  // namespace folderbeacon::base
