#include "internal/url_parser/url_parser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "internal/base/text.h"

namespace folderbeacon::url_parser {
namespace {

using namespace std::string_literals;

// What a parse should give: a path, or the text of its error.
struct Outcome {
  bool ok;
  std::string text;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
  *out << (o.ok ? "path " : "error ") << base::Quote(o.text);
}

Outcome Path(std::string path) { return {true, std::move(path)}; }
Outcome Fails(std::string message) { return {false, std::move(message)}; }
// `quoted` is the offending escape as it reads inside the double quotes.
Outcome EscapeError(const std::string& quoted) { return Fails("invalid URL escape \"" + quoted + "\""); }

Outcome Of(const Result<std::string>& r) {
  if (r.ok()) return Path(r.value);
  // A failure carries no path.
  if (!r.value.empty()) return Fails("path " + base::Quote(r.value) + " beside error " + r.err.message());
  return Fails(r.err.message());
}

struct LinkCase {
  std::string link;
  Outcome linux;
  Outcome windows;
};

Outcome Of(const Result<Target>& r) { return Of(Result<std::string>{r.value.path, r.err}); }

// Each case through ParseLink and through the named wrappers, which read
// the same path.
void ExpectLinks(const std::vector<LinkCase>& cases) {
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(base::Quote(c.link));
    EXPECT_EQ(Of(ParseLink(c.link, Platform::kPosix)), c.linux);
    EXPECT_EQ(Of(ParseLink(c.link, Platform::kWindows)), c.windows);
    EXPECT_EQ(Of(ParseFolderBeaconURLForOS(c.link, "linux")), c.linux);
    EXPECT_EQ(Of(ParseFolderBeaconURLForOS(c.link, "windows")), c.windows);
  }
}

// Cases whose two results agree, whatever the OS.
void ExpectSameOnBoth(const std::vector<std::pair<std::string, Outcome>>& cases) {
  std::vector<LinkCase> both;
  for (const auto& [link, want] : cases) both.push_back({link, want, want});
  ExpectLinks(both);
}

TEST(ParseFolderBeaconURLForOS, WorkedExamples) {
  // The comment after each row names the route the link takes.
  ExpectLinks({
      {"folderbeacon:///tmp/a%20b", Path("/tmp/a b"), Path(R"(\tmp\a b)")},                  // URL
      {"folderbeacon:/tmp/a%20b", Path("/tmp/a b"), Path(R"(\tmp\a b)")},                    // plain
      {"folderbeacon://home/user/x", Path("/home/user/x"), Path(R"(\\home\user\x)")},        // URL
      {"FolderBeacon:/tmp/x", Path("/tmp/x"), Path(R"(\tmp\x)")},                            // plain
      {R"("folderbeacon:/tmp/x")", Path("/tmp/x"), Path(R"(\tmp\x)")},                       // plain
      {"folderbeacon:tmp/x", Path("/tmp/x"), Path(R"(tmp\x)")},                              // plain
      {"folderbeacon:/tmp/a%2520b", Path("/tmp/a%20b"), Path(R"(\tmp\a%20b)")},              // plain
      {"folderbeacon:///tmp/a%2520b", Path("/tmp/a b"), Path(R"(\tmp\a b)")},                // URL
      {"folderbeacon:///tmp/x?y=1#z", Path("/tmp/x"), Path(R"(\tmp\x)")},                    // URL
      {"folderbeacon:/tmp/x?y=1#z", Path("/tmp/x?y=1#z"), Path(R"(\tmp\x?y=1#z)")},          // plain
      {"folderbeacon://user@host/x", Path("/host/x"), Path(R"(\\host\x)")},                  // URL
      {"folderbeacon:///tmp//a/./b/../c/", Path("/tmp/a/c"), Path(R"(\tmp\a\.\b\..\c\)")},   // URL
      {"folderbeacon://host/a/../../b", Path("/b"), Path(R"(\\host\a\..\..\b)")},            // URL
      {"folderbeacon:~", Path("~"), Path("~")},                                              // plain
      {"folderbeacon:~/../x", Path("x"), Path(R"(~\..\x)")},                                 // plain
      {"folderbeacon:..", Path("/"), Path("..")},                                            // plain
      {"folderbeacon:C:/Users/me", Path("/C:/Users/me"), Path(R"(C:\Users\me)")},            // plain
      {"folderbeacon://C:/Users/me", Path("/C:/Users/me"), Path(R"(C:\Users\me)")},          // URL
      {"folderbeacon:///C:/Users/me", Path("/C:/Users/me"), Path(R"(C:\Users\me)")},         // URL
      {R"(folderbeacon://C:\Users\me)", Path("/C:/Users/me"), Path(R"(C:\Users\me)")},       // fallback
      {R"(folderbeacon:\\server\share)", Path("/server/share"), Path(R"(\\server\share)")},  // plain
      {"folderbeacon://server/share/dir", Path("/server/share/dir"), Path(R"(\\server\share\dir)")},  // URL
      {"folderbeacon:server/share", Path("/server/share"), Path(R"(server\share)")},                  // plain
      {"folderbeacon:////server/share", Path("/server/share"), Path(R"(\\server\share)")},            // URL
      {R"(folderbeacon:\\\C:\x)", Path("/C:/x"), Path(R"(C:\x)")},                                    // plain
      {R"(folderbeacon:\\?\C:\x)", Path("/?/C:/x"), Path(R"(\\?\C:\x)")},                             // plain
      // The URL rules end the path at the "?"; the Windows rules read the device path it starts.
      {"folderbeacon:////?/UNC/evil/share/x", Path("/"), Path(R"(\\?\UNC\evil\share\x)")},
      {"folderbeacon://%5C%5C?/C:/x", Path("/?/C:/x"), Path(R"(\\?\C:\x)")},     // fallback
      {"folderbeacon://my host/x", Path("/my host/x"), Path(R"(\\my host\x)")},  // fallback
      {"folderbeacon://ho%41st/x", Path("/hoAst/x"), Path(R"(\\hoAst\x)")},      // fallback
      {"folderbeacon:", Fails("empty path"), Fails("empty path")},
      {"folderbeacon:%20", Fails("empty path"), Fails("empty path")},  // plain
      {"folderbeacon://", Fails("empty path"), Fails("empty path")},   // URL
      {"mailto:x", Fails("scheme is not folderbeacon"), Fails("scheme is not folderbeacon")},
      {"folderbeacon:/tmp/%zz", EscapeError("%zz"), EscapeError("%zz")},         // plain
      {"folderbeacon:x%2", EscapeError("%2"), EscapeError("%2")},                // plain
      {"folderbeacon:///tmp/100%25", EscapeError("%"), EscapeError("%")},        // URL
      {"folderbeacon:///tmp/50%25off", EscapeError("%of"), EscapeError("%of")},  // URL
      {"folderbeacon://host%25zz/x", EscapeError("%zz"), EscapeError("%zz")},    // URL
      {"folderbeacon://tmp/x#%zz", EscapeError("%zz"), EscapeError("%zz")},      // fallback
  });
}

TEST(ParseFolderBeaconURLForOS, QuotesAndWhiteSpace) {
  // "~" reads the same under both rule sets.
  ExpectSameOnBoth({
      // Quotes go first, then white space; a quote behind a blank survives.
      {R"( "folderbeacon:~")", Fails("scheme is not folderbeacon")},
      {R"("folderbeacon:~" )", Path(R"(~")")},
      {R"(" folderbeacon:~ ")", Path("~")},
      {R"("""folderbeacon:~")", Path("~")},
      {R"(folderbeacon:~"")", Path("~")},
      {R"(""""")", Fails("scheme is not folderbeacon")},
      {"", Fails("scheme is not folderbeacon")},
      // A quote inside the link is an ordinary byte.
      {R"(folderbeacon:~"b)", Path(R"(~"b)")},
      {"\t\r\n folderbeacon:~\v\f ", Path("~")},
      {"\u3000\u00a0\u0085folderbeacon:~\u2028\u205f", Path("~")},
      // A lone 0x85 byte is not U+0085.
      {"\x85"
       "folderbeacon:~",
       Fails("scheme is not folderbeacon")},
      // U+200B is no white space.
      {"\u200b"
       "folderbeacon:~",
       Fails("scheme is not folderbeacon")},
  });
}

TEST(ParseFolderBeaconURLForOS, Prefix) {
  ExpectLinks({
      {"FOLDERBEACON:/Tmp/X", Path("/Tmp/X"), Path(R"(\Tmp\X)")},
      {"fOlDeRbEaCoN:///Tmp/X", Path("/Tmp/X"), Path(R"(\Tmp\X)")},
      {"folderbeacon:/tmp/X", Path("/tmp/X"), Path(R"(\tmp\X)")},
      {"folderbeacon:  ", Fails("empty path"), Fails("empty path")},
      {"folderbeacon", Fails("scheme is not folderbeacon"), Fails("scheme is not folderbeacon")},
      {"folderbeacon/x", Fails("scheme is not folderbeacon"), Fails("scheme is not folderbeacon")},
      {"folderbeacons:/x", Fails("scheme is not folderbeacon"), Fails("scheme is not folderbeacon")},
      {" folderbeacon :/x", Fails("scheme is not folderbeacon"), Fails("scheme is not folderbeacon")},
  });
}

TEST(ParseFolderBeaconURLForOS, EscapesGiveRawBytes) {
  ExpectLinks({
      {"folderbeacon:/a%00b", Path("/a\0b"s), Path("\\a\0b"s)},
      {"folderbeacon:///a%2500b", Path("/a\0b"s), Path("\\a\0b"s)},
      {"folderbeacon:/a\0b"s, Path("/a\0b"s), Path("\\a\0b"s)},
      // %2F is a real separator, so ".." removes "b".
      {"folderbeacon:/a%2Fb/../c", Path("/a/c"), Path(R"(\a\b\..\c)")},
      {"folderbeacon:///a%252fb/../c", Path("/a/c"), Path(R"(\a\b\..\c)")},
      {"folderbeacon:/a%5cb", Path("/a/b"), Path(R"(\a\b)")},
      {"folderbeacon:/a+b%2B", Path("/a+b+"), Path(R"(\a+b+)")},
      {"folderbeacon:///a+b", Path("/a+b"), Path(R"(\a+b)")},
      {"folderbeacon:/%ff%FE", Path("/\xff\xfe"), Path("\\\xff\xfe")},
      {"folderbeacon:/%e2%80%83x%e2%80%83", Path("/\u2003x"), Path("\\\u2003x")},
      // A literal "%" in the URL branch is written %2525.
      {"folderbeacon:///tmp/100%2525", Path("/tmp/100%"), Path(R"(\tmp\100%)")},
      {"folderbeacon:///tmp/%2541", Path("/tmp/A"), Path(R"(\tmp\A)")},
      {"folderbeacon:/tmp/100%25", Path("/tmp/100%"), Path(R"(\tmp\100%)")},
  });
}

TEST(ParseFolderBeaconURLForOS, EscapeErrors) {
  ExpectSameOnBoth({
      {"folderbeacon:%", EscapeError("%")},
      {"folderbeacon:/%4", EscapeError("%4")},
      {"folderbeacon:/%4g%zz", EscapeError("%4g")},
      {"folderbeacon:/%41%", EscapeError("%")},
      {"folderbeacon:/%\"a", EscapeError(R"(%\"a)")},
      {"folderbeacon:/%\\", EscapeError(R"(%\\)")},
      {"folderbeacon:/%\xff", EscapeError(R"(%\xff)")},
      {"folderbeacon:/%\x01\tx", EscapeError(R"(%\x01\t)")},
      // A character cut in two by the three-byte limit is invalid UTF-8.
      {"folderbeacon:/%\u00e9", EscapeError("%\u00e9")},
      {"folderbeacon:/%\u20ac", EscapeError(R"(%\xe2\x82)")},
      // The second decoding of a URL's host and path is reported too.
      {"folderbeacon://h/%2541%25", EscapeError("%")},
      {"folderbeacon://h%25/x", EscapeError("%")},
  });
}

TEST(ParseFolderBeaconURLForOS, ControlBytesSendTheLinkToTheFallback) {
  ExpectLinks({
      {"folderbeacon://tmp/a\tb#x", Path("/tmp/a\tb#x"), Path("\\\\tmp\\a\tb#x")},
      {"folderbeacon://tmp/a\x7f%2541", Path("/tmp/a\x7f%41"), Path("\\\\tmp\\a\x7f%41")},
      {"folderbeacon://tmp/x?a\tb", Path("/tmp/x?a\tb"), Path("\\\\tmp\\x?a\tb")},
      // Inside the fragment they do no harm.
      {"folderbeacon://tmp/x#a\tb", Path("/tmp/x"), Path(R"(\\tmp\x)")},
  });
}

// A path ending in %2541 tells the routes apart: the URL branch decodes it
// twice ("A"), the fallback once ("%41").
TEST(ParseFolderBeaconURLForOS, HostRules) {
  ExpectLinks({
      {"folderbeacon://host:80/%2541", Path("/host:80/A"), Path(R"(\\host:80\A)")},
      {"folderbeacon://host:/%2541", Path("/host:/A"), Path(R"(\\host:\A)")},
      {"folderbeacon://host:8a/%2541", Path("/host:8a/%41"), Path(R"(\\host:8a\%41)")},
      // Under the Windows rules "a:" reads as a drive once it stands first.
      {"folderbeacon://a:1:2/%2541", Path("/a:1:2/A"), Path(R"(a:1:2\A)")},
      {"folderbeacon://C:/%2541", Path("/C:/A"), Path(R"(C:\A)")},
      {"folderbeacon://a!$&'()*+,;=<>~_-.]z/%2541", Path("/a!$&'()*+,;=<>~_-.]z/A"),
       Path(R"(\\a!$&'()*+,;=<>~_-.]z\A)")},
      {"folderbeacon://a\"b/%2541", Path("/a\"b/A"), Path(R"(\\a"b\A)")},
      {"folderbeacon://\u00e9t\u00e9/%2541", Path("/\u00e9t\u00e9/A"), Path("\\\\\u00e9t\u00e9\\A")},
      {"folderbeacon://%C3%A9/%2541", Path("/\u00e9/A"), Path("\\\\\u00e9\\A")},
      {"folderbeacon://\xff/%2541", Path("/\xff/A"), Path("\\\\\xff\\A")},
      // The host value is decoded again: "%2541" in a host is "A".
      {"folderbeacon://h%2541/%2541", Path("/hA/A"), Path(R"(\\hA\A)")},
      {"folderbeacon://h%41/%2541", Path("/hA/%41"), Path(R"(\\hA\%41)")},
      {"folderbeacon://h%7e/%2541", Path("/h~/%41"), Path(R"(\\h~\%41)")},
      {"folderbeacon://h%zz/x", EscapeError("%zz"), EscapeError("%zz")},
      {"folderbeacon://a^b/%2541", Path("/a^b/%41"), Path(R"(\\a^b\%41)")},
      {"folderbeacon://a`b/%2541", Path("/a`b/%41"), Path(R"(\\a`b\%41)")},
      {"folderbeacon://a{b}/%2541", Path("/a{b}/%41"), Path(R"(\\a{b}\%41)")},
      {"folderbeacon://a|b/%2541", Path("/a|b/%41"), Path(R"(\\a|b\%41)")},
      {R"(folderbeacon://a\b/%2541)", Path("/a/b/%41"), Path(R"(\\a\b\%41)")},
  });
}

TEST(ParseFolderBeaconURLForOS, BracketedHosts) {
  ExpectLinks({
      {"folderbeacon://[::1]/%2541", Path("/[::1]/A"), Path(R"(\\[::1]\A)")},
      {"folderbeacon://[::1]:8080/%2541", Path("/[::1]:8080/A"), Path(R"(\\[::1]:8080\A)")},
      {"folderbeacon://[::1]:/%2541", Path("/[::1]:/A"), Path(R"(\\[::1]:\A)")},
      {"folderbeacon://[::ffff:1.2.3.4]/%2541", Path("/[::ffff:1.2.3.4]/A"), Path(R"(\\[::ffff:1.2.3.4]\A)")},
      {"folderbeacon://u@[2001:db8::7]/%2541", Path("/[2001:db8::7]/A"), Path(R"(\\[2001:db8::7]\A)")},
      // A zone "%25..." is accepted by the parse, but the "%" it leaves in
      // the host value is decoded again.
      {"folderbeacon://[fe80::1%25eth0]/x", EscapeError("%et"), EscapeError("%et")},
      {"folderbeacon://[fe80::1%252541]/%2541", Path("/[fe80::1%41]/A"), Path(R"(\\[fe80::1%41]\A)")},
      // Rejected: to the fallback.
      {"folderbeacon://[fe80::1%25]/%2541", Path("/[fe80::1%]/%41"), Path(R"(\\[fe80::1%]\%41)")},
      {"folderbeacon://[1.2.3.4]/%2541", Path("/[1.2.3.4]/%41"), Path(R"(\\[1.2.3.4]\%41)")},
      {"folderbeacon://[::1/%2541", Path("/[::1/%41"), Path(R"(\\[::1\%41)")},
      {"folderbeacon://[::1]x/%2541", Path("/[::1]x/%41"), Path(R"(\\[::1]x\%41)")},
      {"folderbeacon://[::1]:8a/%2541", Path("/[::1]:8a/%41"), Path(R"(\\[::1]:8a\%41)")},
      {"folderbeacon://x[::1]/%2541", Path("/x[::1]/%41"), Path(R"(\\x[::1]\%41)")},
      {"folderbeacon://[[::1]/%2541", Path("/[[::1]/%41"), Path(R"(\\[[::1]\%41)")},
      {"folderbeacon://]x[/%2541", Path("/]x[/%41"), Path(R"(\\]x[\%41)")},
      {"folderbeacon://[::%31]/%2541", Path("/[::1]/%41"), Path(R"(\\[::1]\%41)")},
      {"folderbeacon://[host]/%2541", Path("/[host]/%41"), Path(R"(\\[host]\%41)")},
      {"folderbeacon://[]/%2541", Path("/[]/%41"), Path(R"(\\[]\%41)")},
      // A zone may escape nothing but "%" itself.
      {"folderbeacon://[::%25%41]", Path("/[::%A]"), Path(R"(\\[::%A])")},
      {"folderbeacon://[fe80::1%25%20]/%2541", Path("/[fe80::1% ]/%41"), Path(R"(\\[fe80::1% ]\%41)")},
      {"folderbeacon://[fe80::1%25%5B]/%2541", Path("/[fe80::1%[]/%41"), Path(R"(\\[fe80::1%[]\%41)")},
      {"folderbeacon://[fe80::1%25%7E]/%2541", Path("/[fe80::1%~]/%41"), Path(R"(\\[fe80::1%~]\%41)")},
      {"folderbeacon://[fe80::1%25%C3%A9]/%2541", Path("/[fe80::1%\u00e9]/%41"),
       Path("\\\\[fe80::1%\u00e9]\\%41")},
  });
}

TEST(ParseFolderBeaconURLForOS, UserInformationQueryAndFragment) {
  ExpectLinks({
      {"folderbeacon://a@b@host/%2541", Path("/host/A"), Path(R"(\\host\A)")},
      {"folderbeacon://u:p%41ss-._~!$&'()*+,;=@host/%2541", Path("/host/A"), Path(R"(\\host\A)")},
      {"folderbeacon://@host/%2541", Path("/host/A"), Path(R"(\\host\A)")},
      {"folderbeacon://a b@host/%2541", Path("/a b@host/%41"), Path(R"(\\a b@host\%41)")},
      {"folderbeacon://\u00e9@host/%2541", Path("/\u00e9@host/%41"), Path("\\\\\u00e9@host\\%41")},
      {"folderbeacon://u%zz@host/x", EscapeError("%zz"), EscapeError("%zz")},
      {"folderbeacon://u%4@host/%2541", EscapeError("%4@"), EscapeError("%4@")},
      {"folderbeacon://user@/x", Path("/x"), Path(R"(\x)")},
      {"folderbeacon://user@", Fails("empty path"), Fails("empty path")},
      // The query is never looked at; "?" ends the authority too.
      {"folderbeacon://host/x?%zz", Path("/host/x"), Path(R"(\\host\x)")},
      {"folderbeacon://host?a/b", Path("/host"), Path(R"(\\host)")},
      {"folderbeacon://host/x#%41?", Path("/host/x"), Path(R"(\\host\x)")},
      {"folderbeacon://?x#y", Fails("empty path"), Fails("empty path")},
      {"folderbeacon://host/a%zz", EscapeError("%zz"), EscapeError("%zz")},
  });
}

TEST(ParseFolderBeaconURLForOS, DotsAndHosts) {
  ExpectLinks({
      // The slash rules let ".." climb over the directory named by the host.
      {"folderbeacon://host/../x", Path("/x"), Path(R"(\\host\..\x)")},
      {"folderbeacon://host/..", Path("/"), Path(R"(\\host\..)")},
      {"folderbeacon:///", Path("/"), Path(R"(\)")},
      {"folderbeacon://h", Path("/h"), Path(R"(\\h)")},
      {"folderbeacon:/~/x", Path("/~/x"), Path(R"(\~\x)")},
      {"folderbeacon:~/..", Path("."), Path(R"(~\..)")},
      {"folderbeacon:~user/../../x", Path("../x"), Path(R"(~user\..\..\x)")},
      {"folderbeacon://~/x", Path("/~/x"), Path(R"(\\~\x)")},
      {"folderbeacon:/a/./b/", Path("/a/b"), Path(R"(\a\.\b\)")},
      {R"(folderbeacon:/a\\b//c)", Path("/a/b/c"), Path(R"(\a\b\c)")},
      // White space is trimmed from the decoded path, ends only.
      {"folderbeacon:%20/a%20b%09", Path("/a b"), Path(R"(\a b)")},
      {"folderbeacon:///%C2%A0", Path("/"), Path(R"(\)")},
      // Host and path are cleaned only once trimmed and with backslashes
      // made separators.
      {R"(folderbeacon://a/a\a/..)", Path("/a/a"), Path(R"(\\a\a\a\..)")},
      {"folderbeacon://\u0085/", Path("/\u0085"), Path("\\\\\u0085\\")},
  });
}

TEST(ParseFolderBeaconURL, UsesTheSlashRules) {
  EXPECT_EQ(Of(ParseFolderBeaconURL(R"(folderbeacon:C:\x)")), Path("/C:/x"));
  EXPECT_EQ(Of(ParseFolderBeaconURL("folderbeacon:///home/user/My%20Files/a.txt")),
            Path("/home/user/My Files/a.txt"));
  // Only the exact name "windows" selects the Windows rules.
  for (std::string_view os : {"Windows", "WINDOWS", "windows ", "", "darwin"}) {
    EXPECT_EQ(Of(ParseFolderBeaconURLForOS("folderbeacon://h/x", os)), Path("/h/x")) << os;
  }
}

TEST(PercentDecode, DecodesOnceOrReportsTheFirstBadEscape) {
  const std::vector<std::pair<std::string, Outcome>> cases = {
      {"", Path("")},
      {"abc", Path("abc")},
      {"%41%4a%4A%7e", Path("AJJ~")},
      {"%2541", Path("%41")},
      {"a+b", Path("a+b")},
      {"%00", Path("\0"s)},
      {"%", EscapeError("%")},
      {"x%4", EscapeError("%4")},
      {"%g1", EscapeError("%g1")},
      {"%zz%", EscapeError("%zz")},
      {"%41%\n", EscapeError(R"(%\n)")},
      {"%\x7f", EscapeError(R"(%\x7f)")},
  };
  for (const auto& [text, want] : cases) {
    EXPECT_EQ(Of(percentDecode(text)), want) << base::Quote(text);
  }
}

TEST(LooksLikeWindowsDrive, OneLetterAndAColon) {
  const std::vector<std::pair<std::string_view, bool>> cases = {
      {"C:", true},  {"z:", true}, {"C", false}, {"C:\\", false},    {"CD:", false},
      {"1:", false}, {":", false}, {"", false},  {"\u00e9:", false}, {" C:", false},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(looksLikeWindowsDrive(text), want) << text;
}

TEST(CombineParsedPathParts, HostBecomesDirectoryDriveOrServer) {
  struct Case {
    std::string_view host, path;
    Platform platform;
    std::string_view want;
  };
  const std::vector<Case> cases = {
      {"", "/x", Platform::kPosix, "/x"},
      {"", "x", Platform::kPosix, "x"},
      {"", "", Platform::kPosix, ""},
      {"h", "", Platform::kPosix, "/h"},
      {"h", "/x", Platform::kPosix, "/h/x"},
      // Nothing is cleaned yet.
      {"h", "/a/../b", Platform::kPosix, "/h/a/../b"},
      {"h", "/../..", Platform::kPosix, "/h/../.."},
      {"h", "x", Platform::kPosix, "/h/x"},
      {"h\u0085", "/", Platform::kPosix, "/h\u0085/"},
      {"C:", "/x", Platform::kPosix, "/C:/x"},
      {"", "/x", Platform::kWindows, "/x"},
      {"", "", Platform::kWindows, ""},
      {"C:", "/x", Platform::kWindows, "C:/x"},
      {"C:", "", Platform::kWindows, "C:"},
      {"x:/y", "/z", Platform::kWindows, "x:/y/z"},
      {"x:\\y", "/z", Platform::kWindows, "x:\\y/z"},
      {"C:x", "/y", Platform::kWindows, "\\\\C:x/y"},
      {"h", "/x", Platform::kWindows, "\\\\h/x"},
      {"host:80", "", Platform::kWindows, "\\\\host:80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(combineParsedPathParts(c.host, c.path, c.platform), c.want) << c.host << " " << c.path;
  }
}

TEST(NormalizePath, SlashRules) {
  const std::vector<std::pair<std::string, Outcome>> cases = {
      {"", Fails("empty path")},
      {" \t\u3000", Fails("empty path")},
      {"\u00a0/x/\u2029", Path("/x")},
      {"x", Path("/x")},
      {R"(\x\y\)", Path("/x/y")},
      {R"(a\..\..\b)", Path("/b")},
      {".", Path("/")},
      {"~", Path("~")},
      {"~/", Path("~")},
      {"~/../..", Path("..")},
      {"/~/..", Path("/")},
      {" /a /", Path("/a ")},
      {"C:/x", Path("/C:/x")},
  };
  for (const auto& [path, want] : cases) {
    EXPECT_EQ(Of(normalizePath(path, Platform::kPosix)), want) << base::Quote(path);
  }
}

TEST(NormalizePath, WindowsRules) {
  const std::vector<std::pair<std::string, Outcome>> cases = {
      {"", Fails("empty path")},
      {"\u3000", Fails("empty path")},
      {"a/b//c/", Path(R"(a\b\c\)")},
      {"/c:", Path("c:")},
      {R"(\\\\Z:\\x)", Path(R"(Z:\x)")},
      {R"(/\/C:x/./..)", Path(R"(C:x\.\..)")},
      // Only a letter and a colon make a drive.
      {R"(\1:\x)", Path(R"(\1:\x)")},
      {R"(\\C\x)", Path(R"(\\C\x)")},
      // The pattern stops at a line feed: the backslashes stay.
      {"\\C:a\nb", Path("\\C:a\nb")},
      {"\\\\C:a\nb", Path("\\\\C:a\nb")},
      {"//server//share\\\\x", Path(R"(\\server\share\x)")},
      {R"(\\\)", Path(R"(\\)")},
      {R"(\)", Path(R"(\)")},
      {"~/../X", Path(R"(~\..\X)")},
      {" \\\\s\\ ", Path(R"(\\s\)")},
  };
  for (const auto& [path, want] : cases) {
    EXPECT_EQ(Of(normalizePath(path, Platform::kWindows)), want) << base::Quote(path);
  }
}

TEST(ParseFolderBeaconURLFallback, TakesTheRestAsAPath) {
  struct Case {
    std::string rest;
    Outcome linux;
    Outcome windows;
  };
  const std::vector<Case> cases = {
      {"//a/b", Path("/a/b"), Path(R"(\\a\b)")},
      {"////a", Path("/a"), Path(R"(\\a)")},
      {"a", Path("/a"), Path(R"(\\a)")},
      {"//C:", Path("/C:"), Path("C:")},
      {"//x:/y", Path("/x:/y"), Path(R"(x:\y)")},
      {R"(//x:\y)", Path("/x:/y"), Path(R"(x:\y)")},
      {"//C:x", Path("/C:x"), Path("C:x")},
      {"//%43%3A%2Fx", Path("/C:/x"), Path(R"(C:\x)")},
      {"//%2541", Path("/%41"), Path(R"(\\%41)")},
      {"//", Path("/"), Path(R"(\\)")},
      {"//%zz", EscapeError("%zz"), EscapeError("%zz")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Of(parseFolderBeaconURLFallback(c.rest, Platform::kPosix)), c.linux) << c.rest;
    EXPECT_EQ(Of(parseFolderBeaconURLFallback(c.rest, Platform::kWindows)), c.windows) << c.rest;
  }
}

}  // namespace
}  // namespace folderbeacon::url_parser

namespace folderbeacon::url_parser {
namespace {

std::string Describe(const std::optional<ShareLink>& s) {
  if (!s) return "no share";
  return "server " + base::Quote(s->server) + " share " + base::Quote(s->share) + " rest " +
         base::Quote(s->rest);
}

TEST(ParseLink, PathUnderEachPlatformAndTheShareTheLinkNames) {
  struct Case {
    std::string link;
    Outcome posix;
    Outcome windows;
    std::optional<ShareLink> share;
  };
  const std::vector<Case> cases = {
      {"folderbeacon:///tmp/x%C3%A9", Path("/tmp/x\u00e9"), Path("\\tmp\\x\u00e9"), std::nullopt},
      {"folderbeacon:C:/x", Path("/C:/x"), Path("C:\\x"), std::nullopt},
      {"folderbeacon://fs/p/a", Path("/fs/p/a"), Path("\\\\fs\\p\\a"), ShareLink{"fs", "p", "a"}},
      {"folderbeacon:\\\\fs\\p", Path("/fs/p"), Path("\\\\fs\\p"), ShareLink{"fs", "p", ""}},
      {"folderbeacon://user@fs/p/a", Path("/fs/p/a"), Path("\\\\fs\\p\\a"), std::nullopt},
      {"folderbeacon://fs/p/../../a", Path("/a"), Path("\\\\fs\\p\\..\\..\\a"), std::nullopt},
      {"folderbeacon:", Fails("empty path"), Fails("empty path"), std::nullopt},
      {"x:/y", Fails("scheme is not folderbeacon"), Fails("scheme is not folderbeacon"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::Quote(c.link));
    for (const auto& [platform, want] :
         {std::pair{Platform::kPosix, c.posix}, {Platform::kWindows, c.windows}}) {
      const Result<Target> target = ParseLink(c.link, platform);
      EXPECT_EQ(Of(target), want);
      EXPECT_EQ(Describe(target.value.share), Describe(c.share));
    }
  }
}

// The share column of ParseLink, the same under both platforms' rules.
TEST(ParseLink, ServerShareAndRestOfEveryFormOfAUNCPath) {
  struct Case {
    std::string link;
    std::optional<ShareLink> share;
  };
  const std::vector<Case> cases = {
      // The forms a Windows colleague's \\fs\projects\Q3\report.pdf takes.
      {"folderbeacon://fs/projects/Q3/report.pdf", ShareLink{"fs", "projects", "Q3/report.pdf"}},
      {"folderbeacon:\\\\fs\\projects\\Q3\\report.pdf", ShareLink{"fs", "projects", "Q3/report.pdf"}},
      {"folderbeacon:////fs/projects/Q3/report.pdf", ShareLink{"fs", "projects", "Q3/report.pdf"}},
      {"FolderBeacon://fs/projects/Q3/report.pdf", ShareLink{"fs", "projects", "Q3/report.pdf"}},
      {"\"folderbeacon://fs/projects/Q3/report.pdf\"", ShareLink{"fs", "projects", "Q3/report.pdf"}},
      {"folderbeacon://fs/projects/Q3/report.pdf?x=1#y", ShareLink{"fs", "projects", "Q3/report.pdf"}},
      // The fallback's forms: a URL the parse rejects.
      {"folderbeacon://fs/projects/Q3/my report.pdf", ShareLink{"fs", "projects", "Q3/my report.pdf"}},
      {"folderbeacon://fs\\projects\\Q3", ShareLink{"fs", "projects", "Q3"}},
      {"folderbeacon://fs/pro%2520jects/a%2525b", ShareLink{"fs", "pro jects", "a%b"}},
      {"folderbeacon://fs/projects", ShareLink{"fs", "projects", ""}},
      {"folderbeacon://fs/projects/", ShareLink{"fs", "projects", ""}},
      {"folderbeacon://FS.example.com/Projects$/x", ShareLink{"FS.example.com", "Projects$", "x"}},
      {"folderbeacon://192.168.1.5/p/x", ShareLink{"192.168.1.5", "p", "x"}},
      {"folderbeacon://file_srv-2/p/x", ShareLink{"file_srv-2", "p", "x"}},
      // "." and ".." inside the share, which both rules resolve alike.
      {"folderbeacon://fs/projects/a/./b/../c/", ShareLink{"fs", "projects", "a/c"}},
      {"folderbeacon://fs/projects/a/..", ShareLink{"fs", "projects", ""}},
      {"folderbeacon://fs/projects/a%2F..%2Fb%5C.%5Cx", ShareLink{"fs", "projects", "b/x"}},
      // A ".." that climbs out of the share: the slash rules read another,
      // local path, and that is what the link names.
      {"folderbeacon://fs/projects/../../etc/passwd", std::nullopt},
      {"folderbeacon://host/a/../../b", std::nullopt},
      {"folderbeacon://fs/projects/../other/x", std::nullopt},
      {"folderbeacon:\\\\fs\\projects\\..", std::nullopt},
      {"folderbeacon://fs/projects/a%2F..%2F..%5C..%5Cx", std::nullopt},
      {"folderbeacon://fs/p/a\0b"s, ShareLink{"fs", "p", "a\0b"s}},
      // An escaped "/" in the host separates, as the Windows rules read it.
      {"folderbeacon://fs%2Fother/p/x", ShareLink{"fs", "other", "p/x"}},
      // Not a share: no server and share, no UNC path, a user or a port, or
      // a server that is no plain host name.
      {"folderbeacon:///home/u/x", std::nullopt},
      {"folderbeacon:/fs/projects/x", std::nullopt},
      {"folderbeacon:fs/projects/x", std::nullopt},
      {"folderbeacon://fs", std::nullopt},
      {"folderbeacon://fs/", std::nullopt},
      {"folderbeacon:\\\\fs\\\\", std::nullopt},
      {"folderbeacon://fs/./x", std::nullopt},
      {"folderbeacon://fs/../x", std::nullopt},
      {"folderbeacon://C:/Users/me", std::nullopt},
      {"folderbeacon:\\\\\\C:\\x", std::nullopt},
      {"folderbeacon://user@fs/projects/x", std::nullopt},
      {"folderbeacon://user:pw@fs/projects/x", std::nullopt},
      {"folderbeacon://@fs/projects/x", std::nullopt},
      {"folderbeacon://fs:445/projects/x", std::nullopt},
      {"folderbeacon://fs:/projects/x", std::nullopt},
      {"folderbeacon:////user@fs/projects/x", std::nullopt},
      {"folderbeacon://user@fs x/projects/x", std::nullopt},
      {"folderbeacon:\\\\?\\C:\\x", std::nullopt},
      {"folderbeacon:\\\\.\\pipe\\x", std::nullopt},
      {"folderbeacon:\\\\..\\p\\x", std::nullopt},
      {"folderbeacon://[::1]/p/x", std::nullopt},
      {"folderbeacon://my host/p/x", std::nullopt},
      {"folderbeacon://ho%2540st/p/x", std::nullopt},
      {"folderbeacon://h%C3%A4st/p/x", std::nullopt},
      {"folderbeacon://%2525/p/x", std::nullopt},
      {"folderbeacon://fs/p/%zz", std::nullopt},
      {"mailto://fs/p/x", std::nullopt},
      // Only the Windows rules read a share here (their drive test drops
      // the tab); the slash rules read /\t/fs/p:/x.
      {"folderbeacon://\t\\/fs/p://x", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::Quote(c.link));
    for (const Platform platform : {Platform::kPosix, Platform::kWindows}) {
      EXPECT_EQ(Describe(ParseLink(c.link, platform).value.share), Describe(c.share));
    }
    EXPECT_EQ(Describe(ShareLinkOf(c.link)), Describe(c.share));
  }
}

TEST(ParseLink, ReadsEveryShareLinkAsTheSameFileUnderBothRules) {
  // Every result of the link rules stays as it was: a share link is what the
  // Windows rules read as \\H\S\R, and the slash rules as /H/S/R.
  for (const std::string link :
       {"folderbeacon://fs/projects/Q3/report.pdf", "folderbeacon:\\\\fs\\projects\\Q3\\report.pdf",
        "folderbeacon:////fs/projects/Q3/report.pdf", "folderbeacon://fs/p/a%2520b"}) {
    SCOPED_TRACE(link);
    const Result<Target> windows = ParseLink(link, Platform::kWindows);
    const std::optional<ShareLink>& s = windows.value.share;
    ASSERT_TRUE(s);
    std::string unc = "\\\\" + s->server + "\\" + s->share + "\\" + s->rest;
    for (char& c : unc) {
      if (c == '/') c = '\\';
    }
    EXPECT_EQ(windows.value.path, unc);
    EXPECT_EQ(ParseLink(link, Platform::kPosix).value.path, "/" + s->server + "/" + s->share + "/" + s->rest);
  }
}

TEST(IsPlainHostName, LettersDigitsHyphenDotUnderscore) {
  for (const char* name : {"fs", "FS", "fs.example.com", "192.168.1.5", "file_srv-2", "a", "-x", "x."}) {
    EXPECT_TRUE(IsPlainHostName(name)) << name;
  }
  for (const char* name : {"", ".", "..", "...", "?", "fs:445", "u@fs", "fs/x", "f%41", "[::1]", "my host",
                           "h\xc3\xa4st", "fs\\x"}) {
    EXPECT_FALSE(IsPlainHostName(name)) << name;
  }
  EXPECT_FALSE(IsPlainHostName("fs\0x"s));
}

TEST(CleanShareRest, NeverLeavesTheShare) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},          {"a/b", "a/b"}, {"a\\b\\", "a/b"}, {"../../x", "x"},   {"a/../../b", "b"},
      {"./a//b", "a/b"}, {"..", ""},     {"/a", "a"},       {"a\0b"s, "a\0b"s},
  };
  for (const auto& [rest, want] : cases) {
    EXPECT_EQ(CleanShareRest(rest), want) << base::Quote(rest);
  }
}

}  // namespace
}  // namespace folderbeacon::url_parser
