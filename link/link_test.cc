/*
 * Pins down the exact text of the links and of their HTML and Markdown forms, and proves by
 * parsing that a link leads back to its file. The round-trip tests follow one path: a local path,
 * Windows path, GVfs path or smb: URI goes through its link maker, and the result goes to the link
 * parser, which must return what went in. The refusal tests feed paths that would come back
 * changed and compare the error messages. Tests share no state and touch no real files, so they
 * can run in any order.
 */
#include "link/link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/shares/gvfs.h"
#include "internal/shares/smb_uri.h"
#include "internal/url_parser/url_parser.h"

namespace folderbeacon::link {
namespace {

// Selects the expected spelling of quoted paths in error messages: backslashes stand single on
// Windows and doubled elsewhere. The build must define the macro.
constexpr bool kOnWindows = FOLDERBEACON_TEST_ON_WINDOWS;

// Escaping works on bytes, not characters, so the two UTF-8 bytes of "é" become %C3%A9 and a lone
// \xff still gets a link. The "%" is escaped as well: a name that really contains "%2F" becomes
// "%252F", and the parser's single decode gives "%2F" back instead of a slash.
TEST(EncodeLink, EscapesAllButUnreservedAndSlash) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/", "folderbeacon:/"},
      {"/home/u/Q3 report.pdf", "folderbeacon:/home/u/Q3%20report.pdf"},
      {"/a-b.c_d~e/AZaz09", "folderbeacon:/a-b.c_d~e/AZaz09"},
      {"/100%", "folderbeacon:/100%25"},
      {"/a%2Fb", "folderbeacon:/a%252Fb"},
      {"/x#y?z&w=1;'\"", "folderbeacon:/x%23y%3Fz%26w%3D1%3B%27%22"},
      {"/caf\xc3\xa9", "folderbeacon:/caf%C3%A9"},
      {std::string("/n\nt\t\x01\x7f\xff", 8), "folderbeacon:/n%0At%09%01%7F%FF"},
      {"/a,b+c:d@e", "folderbeacon:/a%2Cb%2Bc%3Ad%40e"},
  };
  for (const auto& [path, link] : cases) EXPECT_EQ(EncodeLink(path), link) << path;
}

// These paths look risky but must survive. White space is lost only at the very end of a path, so
// a blank at the start of a name or before a "/" is kept. "/tmp/%25" must not come back as
// "/tmp/%".
TEST(MakeLink, RoundTripsThroughTheParser) {
  const std::vector<std::string> paths = {
      "/",
      "/home/u/Q3 report.pdf",
      "/tmp/ leading blank in a name",
      "/tmp/a  b",
      "/tmp/100%",
      "/tmp/%25",
      "/tmp/a%2Fb",
      "/tmp/#?'\",;=&",
      "/tmp/\xe6\x97\xa5\xe6\x9c\xac/\xd0\x96",
      "/tmp/line\nbreak",
      std::string("/tmp/\x01\x1f\x7f", 8),
      "/tmp/not\xffutf8",
      "/tmp/~user",
      "/tmp/\"quoted\"",
      "/tmp/trailing blank /x",
      "/" + std::string(4000, 'a') + "/" + std::string(250, 'b'),
  };
  for (const std::string& path : paths) {
    base::Result<std::string> link = MakeLink(path);
    ASSERT_TRUE(link.ok()) << path << ": " << link.err.message();
    // The parser is called here again, apart from the check inside MakeLink, so the test still
    // notices if that check stops working.
    base::Result<std::string> back = url_parser::ParseFolderBeaconURL(link.value);
    EXPECT_TRUE(back.ok());
    EXPECT_EQ(back.value, path);
  }
}

TEST(MakeLink, RefusesPathsALinkCannotCarry) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/tmp/x ", "cannot link \"/tmp/x \": links drop white space at the end of a path"},
      {"/tmp/x\n", "cannot link \"/tmp/x\\n\": links drop white space at the end of a path"},
      {"/tmp/x\xc2\xa0", "cannot link \"/tmp/x\\u00a0\": links drop white space at the end of a path"},
      {"/tmp/a\\b", "cannot link \"/tmp/a\\\\b\": links read a backslash as \"/\""},
  };
  for (const auto& [path, message] : cases) {
    base::Result<std::string> link = MakeLink(path);
    EXPECT_FALSE(link.ok()) << path;
    EXPECT_EQ(link.value, "");
    EXPECT_EQ(link.err.message(), message);
  }
}

using url_parser::ShareLink;

// The Windows reading of a share link: exactly \\SERVER\SHARE\REST.
std::string uncPath(const ShareLink& s) {
  // An empty rest adds no trailing backslash: {"fs", "projects", ""} gives \\fs\projects. A rest
  // keeps "/" between its elements, which the loop below turns into backslashes.
  std::string unc = "\\\\" + s.server + "\\" + s.share + (s.rest.empty() ? "" : "\\" + s.rest);
  for (char& c : unc) {
    if (c == '/') c = '\\';
  }
  return unc;
}

// What belongs to one user is dropped: domain, user name and port do not reach the link. Decoding
// differs by source: a GVfs folder name has its share unescaped ("team%20a" is "team a"), while
// the path below the folder is taken literally. An smb: URI is decoded once, so "a%2520b" names
// the file "a%20b", whose "%" is then written "%2525", giving "a%252520b".
TEST(MakeShareLink, OneLinkForEveryColleagueFromAGvfsPathOrAnSmbURI) {
  // What a file manager names a file on a share with, the share link it gets,
  // and the file in this user's GVfs mount that the link leads back to.
  struct Case {
    std::string from;
    std::string link;
    ShareLink share;
  };
  const std::vector<Case> cases = {
      {"/run/user/1001/gvfs/smb-share:server=fs,share=projects/Q3/report.pdf",
       "folderbeacon://fs/projects/Q3/report.pdf",
       {"fs", "projects", "Q3/report.pdf"}},
      {"smb://fs/projects/Q3/report.pdf",
       "folderbeacon://fs/projects/Q3/report.pdf",
       {"fs", "projects", "Q3/report.pdf"}},
      {"/run/user/0/gvfs/smb-share:domain=WG,server=fs.example.com,share=team%20a,user=bob/Ä b/100%.txt",
       "folderbeacon://fs.example.com/team%20a/%C3%84%20b/100%2525.txt",
       {"fs.example.com", "team a", "Ä b/100%.txt"}},
      {"smb://bob@NAS:445/Team$/it's%20%231.txt",
       "folderbeacon://NAS/Team%24/it%27s%20%231.txt",
       {"NAS", "Team$", "it's #1.txt"}},
      {"/run/user/1001/gvfs/smb-share:server=fs,share=projects",
       "folderbeacon://fs/projects",
       {"fs", "projects", ""}},
      {"smb://fs/p/a%2520b", "folderbeacon://fs/p/a%252520b", {"fs", "p", "a%20b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    std::optional<ShareLink> share =
        c.from.starts_with("smb:") ? shares::ShareOfSmbURI(c.from) : shares::ShareOfGvfsPath(c.from);
    ASSERT_TRUE(share);
    EXPECT_EQ(*share, c.share);
    const base::Result<std::string> link = MakeShareLink(*share, c.from);
    ASSERT_TRUE(link.ok()) << link.err.message();
    EXPECT_EQ(link.value, c.link);
    // Read back: the same share; /SERVER/SHARE/REST under the slash rules;
    // exactly the UNC path under the Windows rules.
    EXPECT_EQ(url_parser::ShareLinkOf(link.value), share);
    const std::string slashPath =
        "/" + share->server + "/" + share->share + (share->rest.empty() ? "" : "/" + share->rest);
    EXPECT_EQ(url_parser::ParseFolderBeaconURL(link.value).value, slashPath);
    // The system is an argument, so the Windows reading is tested on Linux as well.
    EXPECT_EQ(url_parser::ParseFolderBeaconURLForOS(link.value, "windows").value, uncPath(*share));
  }
}

// The rest has to come back byte for byte, because appending it to the mount folder is what finds
// the file. "x,y=z" holds the characters that separate the fields of the mount folder's name, and
// they must not be read as fields there.
TEST(MakeShareLink, ReachesTheFileInTheGvfsMountItCameFrom) {
  const std::string mount = "/run/user/1000/gvfs/smb-share:server=fs,share=projects";
  for (const std::string rest : {"Q3/report.pdf", "a b/c%d#e?.txt", "x,y=z"}) {
    const std::optional<ShareLink> share = shares::ShareOfGvfsPath(mount + "/" + rest);
    ASSERT_TRUE(share);
    const std::string link = MakeShareLink(*share, rest).value;
    const std::optional<ShareLink> back = url_parser::ShareLinkOf(link);
    ASSERT_TRUE(back) << link;
    std::optional<ShareLink> mounted = shares::ShareOfGvfsFolderName("smb-share:server=fs,share=projects");
    ASSERT_TRUE(mounted);
    // SameShare is used instead of ==, since the parsed link carries a rest and the folder name
    // has none.
    EXPECT_TRUE(shares::SameShare(*back, *mounted));
    EXPECT_EQ(mount + "/" + back->rest, mount + "/" + rest);
  }
}

// In the last case the rest is empty, so the share ends the link and its trailing blank would be
// dropped. "W" shows that the message names the source passed in, not the share.
TEST(MakeShareLink, RefusesWhatALinkCannotCarry) {
  const std::pair<ShareLink, std::string> cases[] = {
      {{"fs", "p", "a\\b"}, "cannot link \"W\": links read a backslash as \"/\""},
      {{"fs", "p", "x "}, "cannot link \"W\": links drop white space at the end of a path"},
      {{"fs", "p ", ""}, "cannot link \"W\": links drop white space at the end of a path"},
  };
  for (const auto& [share, message] : cases) EXPECT_EQ(MakeShareLink(share, "W").err.message(), message);
}

TEST(ShareLinkName, TheLastElementOrTheShare) {
  EXPECT_EQ(ShareLinkName({"fs", "p", "a/b.txt"}), "b.txt");
  EXPECT_EQ(ShareLinkName({"fs", "p", ""}), "p");
}

// "b/../c/./d/" is first joined to "/w/a", then "b/.." cancels out and "." and the final slash
// vanish. Surplus ".." stops at "/", an empty path means the working directory, and "-" is an
// ordinary name.
TEST(AbsolutePath, JoinsAndCleansWithoutResolving) {
  EXPECT_EQ(AbsolutePath("b/../c/./d/", "/w/a"), "/w/a/c/d");
  EXPECT_EQ(AbsolutePath("/x//y/..", "/ignored"), "/x");
  EXPECT_EQ(AbsolutePath("", "/w"), "/w");
  EXPECT_EQ(AbsolutePath("../../..", "/w"), "/");
  EXPECT_EQ(AbsolutePath("-", "/w"), "/w/-");
}

// The scheme matches in either case. Refused are another host, another scheme, a bare path, a
// malformed escape and a URI with no path.
TEST(PathFromFileURI, DecodesLocalFileURIs) {
  EXPECT_EQ(PathFromFileURI("file:///tmp/a%20b%22c").value, "/tmp/a b\"c");
  EXPECT_EQ(PathFromFileURI("file://localhost/tmp/x").value, "/tmp/x");
  EXPECT_EQ(PathFromFileURI("FILE:///tmp/%25").value, "/tmp/%");
  for (const char* bad : {"file://host/x", "sftp:///x", "/tmp/x", "file:///%zz", "file://"}) {
    base::Result<std::string> path = PathFromFileURI(bad);
    EXPECT_FALSE(path.ok()) << bad;
    EXPECT_EQ(path.err.message(), "not a local file URI: " + std::string("\"") + bad + "\"");
  }
}

// The drive's colon stays unescaped and its letter keeps its case. A "%" becomes "%2525" because
// this form is decoded twice: "%2525" to "%25" to "%". The root keeps its final backslash through
// the round trip.
TEST(MakeWindowsLink, RoundTripsThroughTheParserByTheWindowsRules) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"(C:\Users\me\a b.pdf)", "folderbeacon:///C:/Users/me/a%20b.pdf"},
      {R"(C:\)", "folderbeacon:///C:/"},
      {"d:\\100%\\#1 caf\xc3\xa9.txt", "folderbeacon:///d:/100%2525/%231%20caf%C3%A9.txt"},
      {R"(C:\a%20b\x;y=z&w)", "folderbeacon:///C:/a%252520b/x%3By%3Dz%26w"},
      {R"(\\fs\projects\Q3\report.pdf)", "folderbeacon://fs/projects/Q3/report.pdf"},
      {R"(\\fs.corp.example\c$\a b\100%)", "folderbeacon://fs.corp.example/c%24/a%20b/100%2525"},
      {R"(\\fs\projects)", "folderbeacon://fs/projects"},
  };
  for (const auto& [path, link] : cases) {
    const base::Result<std::string> made = MakeWindowsLink(path);
    ASSERT_TRUE(made.ok()) << path << ": " << made.err.message();
    EXPECT_EQ(made.value, link) << path;
    EXPECT_EQ(url_parser::ParseFolderBeaconURLForOS(made.value, "windows").value, path) << path;
  }
}

// A link made from a UNC path on Windows must work for a colleague on Linux: the same text yields
// the server, share and rest, with "/" in place of the backslashes.
TEST(MakeWindowsLink, AShareLinkNamesTheSameShareOnLinux) {
  const std::vector<std::pair<std::string, url_parser::ShareLink>> cases = {
      {R"(\\fs\projects\Q3\report.pdf)", {"fs", "projects", "Q3/report.pdf"}},
      {R"(\\FS\Team Share\a #1\100%.txt)", {"FS", "Team Share", "a #1/100%.txt"}},
      {R"(\\fs\projects)", {"fs", "projects", ""}},
  };
  for (const auto& [path, share] : cases) {
    const base::Result<std::string> link = MakeWindowsLink(path);
    ASSERT_TRUE(link.ok()) << path << ": " << link.err.message();
    EXPECT_EQ(url_parser::ShareLinkOf(link.value), share) << path;
    std::string slash = "/" + share.server + "/" + share.share + (share.rest.empty() ? "" : "/" + share.rest);
    EXPECT_EQ(url_parser::ParseFolderBeaconURLForOS(link.value, "linux").value, slash) << path;
  }
}

// Most of these are neither a drive path nor a share path: "C:" lacks the root backslash and \\fs
// names no share. The path with ".." has a valid shape but is caught by parsing back, which cleans
// it to \\fs\projects\b.
TEST(MakeWindowsLink, RefusesWhatNoLinkGivesBack) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"(C:\a\b )", kOnWindows ? R"(cannot link "C:\a\b ": links drop white space at the end of a path)"
                                : R"(cannot link "C:\\a\\b ": links drop white space at the end of a path)"},
      {R"(\\?\C:\x)", "a link names a file on a drive"},
      {R"(\\fs)", "a link names a file on a drive"},
      {R"(\\fs@SSL\DavWWWRoot\x)", "a link names a file on a drive"},
      {R"(\\fs\projects\a\..\b)",
       kOnWindows ? R"(its link leads to "\\fs\projects\b")" : R"(its link leads to "\\\\fs\\projects\\b")"},
      {"relative\\x", "a link names a file on a drive"},
      {"C:", "a link names a file on a drive"},
  };
  for (const auto& [path, error] : cases) {
    const base::Result<std::string> link = MakeWindowsLink(path);
    EXPECT_FALSE(link.ok()) << path;
    // Only a part of the message is compared, as the cases list just the telling words.
    EXPECT_NE(link.err.message().find(error), std::string::npos) << path << ": " << link.err.message();
  }
}

// A drive's root has no last element, so the whole path is shown, never an empty name.
TEST(WindowsLinkName, IsTheLastElementOrTheRoot) {
  EXPECT_EQ(WindowsLinkName(R"(C:\Users\me\a b.pdf)"), "a b.pdf");
  EXPECT_EQ(WindowsLinkName(R"(C:\)"), R"(C:\)");
  EXPECT_EQ(WindowsLinkName(R"(\\fs\projects)"), "projects");
}

TEST(LastElement, IsTheNameShown) {
  EXPECT_EQ(LastElement("/a/b c"), "b c");
  EXPECT_EQ(LastElement("/a"), "a");
  EXPECT_EQ(LastElement("/"), "/");
}

// An "&" in the name becomes "&amp;" once; the references written for the other characters are not
// escaped again.
TEST(HtmlLink, EscapesNameAndLink) {
  EXPECT_EQ(HtmlLink("folderbeacon:/a%20b", "a b"), "<a href=\"folderbeacon:/a%20b\">a b</a>");
  EXPECT_EQ(HtmlLink("folderbeacon:/x", "<b>&\"it's\"</b>"),
            "<a href=\"folderbeacon:/x\">&lt;b&gt;&amp;&quot;it&#39;s&quot;&lt;/b&gt;</a>");
}

// Control bytes become references such as "&#10;" because a backslash before a newline would
// itself be read as a line break. In "&i;" escaping the "&" is enough, so the ";" stays bare.
TEST(MarkdownLink, EscapesWhatMarkdownReads) {
  EXPECT_EQ(MarkdownLink("folderbeacon:/r", "report.pdf"), "[report.pdf](folderbeacon:/r)");
  EXPECT_EQ(
      MarkdownLink("folderbeacon:/x", "a [b] (c) \\d *e* _f_ `g` <h> &i; !j #k |l ~m"),
      "[a \\[b\\] \\(c\\) \\\\d \\*e\\* \\_f\\_ \\`g\\` \\<h\\> \\&i; \\!j \\#k \\|l \\~m](folderbeacon:/x)");
  EXPECT_EQ(MarkdownLink("folderbeacon:/x", "two\nlines\t"), "[two&#10;lines&#9;](folderbeacon:/x)");
}

}  // namespace
}  // namespace folderbeacon::link
