/*
 * Checks parseOptions with one table of argument lists and the full result expected for each.
 * Every row runs against the same three options, install, uninstall and check, bound to fresh
 * local variables. The outcome, the message, the three values and the positional arguments are all
 * compared, so a row also pins down what a failed parse leaves behind.
 */
#include "internal/options/options.h"

#include <gtest/gtest.h>

namespace folderbeacon::options {
namespace {

using Outcome = ParsedArgs::Outcome;

// One row: the arguments, then everything parseOptions should produce from them. The three
// booleans are the values after the call, whatever the outcome.
struct Case {
  std::vector<std::string> args;
  Outcome outcome;
  std::string message;
  bool install, uninstall, check;
  std::vector<std::string> positional;
};

// The rows go from accepted lists to errors and then help requests. Some pairs show where parsing
// stops: "--check" before a link sets the option, while after the link it stays among the
// positional arguments.
TEST(ParseOptions, FollowsTheOptionRules) {
  // clang-format off
  const std::vector<Case> cases = {
      {{}, Outcome::kOk, "", false, false, false, {}},
      {{"--install"}, Outcome::kOk, "", true, false, false, {}},
      {{"-install"}, Outcome::kOk, "", true, false, false, {}},
      {{"--install", "--uninstall"}, Outcome::kOk, "", true, true, false, {}},
      {{"--install", "folderbeacon:/x"}, Outcome::kOk, "", true, false, false, {"folderbeacon:/x"}},
      // The next argument is never taken as a boolean's value.
      {{"--check", "false"}, Outcome::kOk, "", false, false, true, {"false"}},
      {{"folderbeacon:/x", "--check"}, Outcome::kOk, "", false, false, false, {"folderbeacon:/x", "--check"}},
      {{"-install=false", "l"}, Outcome::kOk, "", false, false, false, {"l"}},
      {{"-install=0", "l"}, Outcome::kOk, "", false, false, false, {"l"}},
      {{"--install=False", "l"}, Outcome::kOk, "", false, false, false, {"l"}},
      {{"--install=T"}, Outcome::kOk, "", true, false, false, {}},
      {{"--install", "--install=f"}, Outcome::kOk, "", false, false, false, {}},
      {{"--", "-x"}, Outcome::kOk, "", false, false, false, {"-x"}},
      {{"--"}, Outcome::kOk, "", false, false, false, {}},
      {{"-"}, Outcome::kOk, "", false, false, false, {"-"}},
      {{""}, Outcome::kOk, "", false, false, false, {""}},
      {{"", "--install"}, Outcome::kOk, "", false, false, false, {"", "--install"}},
      {{"--bogus"}, Outcome::kError, "flag provided but not defined: -bogus", false, false, false, {}},
      {{"--install", "--bogus"}, Outcome::kError, "flag provided but not defined: -bogus", true, false, false, {}},
      {{"-bogus=1"}, Outcome::kError, "flag provided but not defined: -bogus", false, false, false, {}},
      {{"---install"}, Outcome::kError, "bad flag syntax: ---install", false, false, false, {}},
      {{"-=x"}, Outcome::kError, "bad flag syntax: -=x", false, false, false, {}},
      {{"--install=yes"}, Outcome::kError, "invalid boolean value \"yes\" for -install: parse error", false, false, false, {}},
      {{"--check="}, Outcome::kError, "invalid boolean value \"\" for -check: parse error", false, false, false, {}},
      {{"--check=\"\\\t"}, Outcome::kError, "invalid boolean value \"\\\"\\\\\\t\" for -check: parse error", false, false, false, {}},
      // "=" as the first character of the name is syntax, later it splits.
      {{"-install==1"}, Outcome::kError, "invalid boolean value \"=1\" for -install: parse error", false, false, false, {}},
      {{"-h"}, Outcome::kHelp, "", false, false, false, {}},
      {{"-help"}, Outcome::kHelp, "", false, false, false, {}},
      {{"--help"}, Outcome::kHelp, "", false, false, false, {}},
      {{"--help=nonsense"}, Outcome::kHelp, "", false, false, false, {}},
      {{"--install", "--help"}, Outcome::kHelp, "", true, false, false, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The brackets keep empty arguments visible in a failure trace: a list with one empty string
    // prints "[]", an empty list prints nothing.
    std::string joined;
    for (const auto& a : c.args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    // Declared inside the loop so that a value set by one row cannot leak into the next.
    bool install = false, uninstall = false, check = false;
    // The help texts are left empty because parseOptions reads only an option's name and value
    // pointer.
    ParsedArgs parsed = parseOptions(
        c.args, {{"install", "", &install}, {"uninstall", "", &uninstall}, {"check", "", &check}});
    EXPECT_EQ(parsed.outcome, c.outcome);
    EXPECT_EQ(parsed.message, c.message);
    // Compared for errors and help too: "--install" followed by "--bogus" fails, yet install is
    // already true, since the parser does not roll back.
    EXPECT_EQ(install, c.install);
    EXPECT_EQ(uninstall, c.uninstall);
    EXPECT_EQ(check, c.check);
    // Errors and help requests return a result of their own with no positional arguments, so those
    // rows expect an empty list.
    EXPECT_EQ(parsed.positional, c.positional);
  }
}

}  // namespace
}  // namespace folderbeacon::options
