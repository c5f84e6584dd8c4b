#include "internal/shares/smb_uri.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/base/text.h"

namespace folderbeacon::shares {
namespace {

using namespace std::string_literals;

// Makes an absent share and a present one comparable as text, with each field quoted so that
// blanks and empty values show up in a failure.
std::string Describe(const std::optional<ShareLink>& s) {
  if (!s) return "no share";
  return "server " + base::Quote(s->server) + " share " + base::Quote(s->share) + " rest " +
         base::Quote(s->rest);
}

// "/" and "$" stay as they are, while "'", "#", "?" and "%" are escaped. "ä" is two bytes in UTF-8
// and so becomes two escapes, %C3%A4. An empty rest adds no trailing slash.
TEST(SmbURI, ServerThenShareAndRestEscapedLikeAFileURI) {
  const std::pair<ShareLink, std::string> cases[] = {
      {{"fs", "projects", "Q3/report.pdf"}, "smb://fs/projects/Q3/report.pdf"},
      {{"fs", "projects", ""}, "smb://fs/projects"},
      {{"fs", "my share", "it's #1?.txt"}, "smb://fs/my%20share/it%27s%20%231%3F.txt"},
      {{"fs", "Team$", "100%/ä"}, "smb://fs/Team$/100%25/%C3%A4"},
      {{"fs", "p", "a\0b"s}, "smb://fs/p/a%00b"},
  };
  for (const auto& [link, uri] : cases) EXPECT_EQ(SmbURI(link), uri);
}

// Of "WG;alice:pw@fs:4450" only "fs" is left: first everything up to the "@" goes, then the port.
// The refused rows cover a missing share or server, a share of "..", an escaped "/" inside the
// share, a broken escape, a port that is not a number and foreign schemes.
TEST(ShareOfSmbURI, ServerShareAndRestWithoutUserOrPort) {
  const std::vector<std::pair<std::string, std::optional<ShareLink>>> cases = {
      {"smb://fs/projects/Q3/report.pdf", ShareLink{"fs", "projects", "Q3/report.pdf"}},
      {"SMB://fs/projects/Q3/", ShareLink{"fs", "projects", "Q3"}},
      {"smb://fs/projects", ShareLink{"fs", "projects", ""}},
      {"smb://fs/projects/", ShareLink{"fs", "projects", ""}},
      {"smb://alice@fs/projects/x", ShareLink{"fs", "projects", "x"}},
      {"smb://WG;alice:pw@fs:4450/projects/x", ShareLink{"fs", "projects", "x"}},
      {"smb://fs/my%20share/it%27s%20%231%3F.txt", ShareLink{"fs", "my share", "it's #1?.txt"}},
      {"smb://fs/p/a/../../../x", ShareLink{"fs", "p", "x"}},
      {"smb://fs/p/x?query#fragment", ShareLink{"fs", "p", "x"}},
      // KIO hands over blanks and non-ASCII letters as they are.
      {"smb://fs/projects/Q3 dir/Zürich 100%25.txt", ShareLink{"fs", "projects", "Q3 dir/Zürich 100%.txt"}},
      {"smb://fs/", std::nullopt},
      {"smb://fs", std::nullopt},
      {"smb:///p/x", std::nullopt},
      {"smb://fs//x", std::nullopt},
      {"smb://fs/../x", std::nullopt},
      {"smb://fs/a%2Fb/x", std::nullopt},
      {"smb://fs/p/%zz", std::nullopt},
      {"smb://fs:x/p/x", std::nullopt},
      {"smb://[::1]/p/x", std::nullopt},
      {"smb://f%20s/p/x", std::nullopt},
      {"file:///home/u/x", std::nullopt},
      {"sftp://fs/p/x", std::nullopt},
  };
  for (const auto& [uri, want] : cases) {
    EXPECT_EQ(Describe(ShareOfSmbURI(uri)), Describe(want)) << uri;
  }
}

TEST(ServerOfSmbURI, HostOfAnySmbURI) {
  EXPECT_EQ(ServerOfSmbURI("smb://fs/"), "fs");
  EXPECT_EQ(ServerOfSmbURI("smb://fs"), "fs");
  EXPECT_EQ(ServerOfSmbURI("smb://bob@FS.example.com:445/p"), "FS.example.com");
  EXPECT_EQ(ServerOfSmbURI("smb:///"), std::nullopt);
  EXPECT_EQ(ServerOfSmbURI("sftp://fs/"), std::nullopt);
  EXPECT_EQ(ServerOfSmbURI("smb://ev il/"), std::nullopt);
}

// The characters are chosen to break a missing escape: a bare "#" or "?" would cut the rest off,
// and "%d" would be read as an escape. The round trip holds for a rest that is already clean;
// "Q3/" would come back as "Q3".
TEST(SmbURI, ReadsBackAsTheSameShare) {
  for (const ShareLink& link : {ShareLink{"fs", "my share", "a b/c%d"}, ShareLink{"fs", "p", ""},
                                ShareLink{"10.0.0.1", "x$", "é/#?"}}) {
    EXPECT_EQ(Describe(ShareOfSmbURI(SmbURI(link))), Describe(link));
  }
}

}  // namespace
}  // namespace folderbeacon::shares
