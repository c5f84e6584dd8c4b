/*
 * Checks ArgumentsOf on whole command lines, program name included, since that function strips the
 * name itself. One table holds lines that must parse, with their exact UTF-8 arguments; the second
 * test holds lines that must fail with an exact message. A link directly after the program name
 * runs to the end of the line, while other text is split at blanks.
 */
#include "main/command_line_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folderbeacon::main {
namespace {

using Args = std::vector<std::string>;

TEST(ArgumentsOf, TakesALinkWholeAndSplitsTheRestOnlyWhereNothingIsCut) {
  struct Case {
    std::wstring commandLine;
    Args args;
  };
  // In the second case the inner quotes and --install stay part of the link, so a link cannot add
  // an option. After "--" the text no longer starts with the scheme, so the same link goes through
  // the split.
  const std::vector<Case> cases = {
      // What a shell runs for "%1": a quote in the link stays in it.
      {LR"("C:\Tools\folderbeacon.exe" "folderbeacon:///C:/a"b.txt")", {R"(folderbeacon:///C:/a"b.txt)"}},
      {LR"("C:\Tools\folderbeacon.exe" "folderbeacon:///C:/a" "--install")",
       {R"(folderbeacon:///C:/a" "--install)"}},
      {LR"("C:\Program Files\FB\folderbeacon.exe" "folderbeacon:///C:/My Files/x")",
       {"folderbeacon:///C:/My Files/x"}},
      {LR"(folderbeacon.exe FolderBeacon:///C:/x y)", {"FolderBeacon:///C:/x y"}},
      {L"folderbeacon.exe \"folderbeacon:///C:/caf\u00e9 \U0001F600.txt\"",
       {"folderbeacon:///C:/caf\xc3\xa9 \xf0\x9f\x98\x80.txt"}},
      {LR"(folderbeacon.exe "folderbeacon:x)", {"folderbeacon:x"}},
      {L"folderbeacon.exe", {}},
      {L"folderbeacon.exe   ", {}},
      {LR"("C:\Program Files\FB\folderbeacon.exe"  --install  )", {"--install"}},
      {LR"(folderbeacon.exe "--check" -x)", {"--check", "-x"}},
      {LR"(folderbeacon.exe -- "folderbeacon:x")", {"--", "folderbeacon:x"}},
      {LR"(folderbeacon.exe "")", {""}},
  };
  for (const Case& c : cases) {
    const base::Result<Args> args = ArgumentsOf(c.commandLine);
    EXPECT_TRUE(args.ok()) << args.err.message();
    EXPECT_EQ(args.value, c.args);
  }
}

TEST(ArgumentsOf, RefusesAQuoteThatWouldJoinOrCutArguments) {
  // In order: a quote inside a bare argument, text after a closing quote, no closing quote, a
  // backslash before the closing quote, and text after a closing quote again.
  for (const std::wstring commandLine :
       {LR"(folderbeacon.exe -- a"b)", LR"(folderbeacon.exe -- "a"b")", LR"(folderbeacon.exe -- "a)",
        LR"(folderbeacon.exe -- "a\" b)", LR"(folderbeacon.exe -- "a"b)"}) {
    EXPECT_EQ(ArgumentsOf(commandLine).err.message(),
              "a double quote stands inside an argument of the command line");
  }
  // The surrogate check comes before the scheme check, so even a link is refused.
  EXPECT_EQ(ArgumentsOf(L"folderbeacon.exe folderbeacon:\xD800x").err.message(),
            "the command line is not Unicode text");
}

}  // namespace
}  // namespace folderbeacon::main
