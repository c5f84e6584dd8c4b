/*
 * Runs the console from banner to end on in-memory streams and compares what it wrote with the
 * expected text. The input script is complete before the run starts, so end of input is simply the
 * end of that string. Expected outputs are pieced together from the banner, prompt and command
 * list below, which must match the console's texts byte for byte. A FakeManager supplies canned
 * results and records its calls, so a test can also tell which actions ran.
 */
#include "interactive/console.h"

#include <gtest/gtest.h>

#include "interactive/fake_manager.h"
#include "interactive/memory_stream.h"

namespace folderbeacon::interactive {
namespace {

const std::string kCommands = "\nCommands: install (i), uninstall (u), status (s), help (h), quit (q)\n";
const std::string kPrompt = "\nfolderbeacon> ";
const std::string kUsage = "Usage: a test stand-in\n";

void writeTestUsage(std::FILE* out) { std::fputs(kUsage.c_str(), out); }

const ProgramTexts kProgram{"9.8-test", writeTestUsage};

// The version and the path repeat the values in kProgram and runWith, so they have to be changed
// together.
std::string banner() {
  return std::string("FolderBeacon Interactive Manager\n") + "Version: 9.8-test" +
         "\nExecutable: /opt/fb\n"
         "Type `status` when you want to inspect installation and OS support.\n" +
         kCommands;
}

struct Transcript {
  std::string output;
  base::Error err;
};

Transcript runWith(const std::string& input, const FakeManager& manager) {
  InputStream in(input);
  OutputStream out;
  base::Error err = runInteractive(in.get(), out.get(), manager, "/opt/fb", kProgram);
  return {out.text(), err};
}

// The whole trimmed line must equal a word, so `install now` and `stat` name nothing. A blank line
// trims to an empty word, which has to be turned away before the table is searched: commands
// without a second spelling store "" there, so it would otherwise match `install`, the first
// entry.
TEST(ParseInteractiveCommand, TrimsAndLowerCases) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"install", "install"},
      {"i", "install"},
      {"INSTALL", "install"},
      {" \tinstall\t ", "install"},
      {"uninstall", "uninstall"},
      {"U", "uninstall"},
      {"status", "status"},
      {"s", "status"},
      {"help", "help"},
      {"H", "help"},
      {"quit", "quit"},
      {"Q", "quit"},
      {"Exit", "quit"},
      {"\u00a0status\u3000", "status"},
      // "İ" lower-cases to a plain "i" under the simple mapping.
      {"\u0130", "install"},
      {"", ""},
      {"   ", ""},
      {"install now", ""},
      {"stat", ""},
      {"q!", ""},
      {"\xff", ""},
  };
  for (const auto& [line, want] : cases) {
    EXPECT_EQ(parseInteractiveCommand(line), want) << "line: " << line;
  }
}

// End of input leaves the loop instead of returning from it, so one closing newline follows the
// prompt, and the goodbye of `quit` does not appear.
TEST(RunInteractive, EndOfInputRightAfterTheBanner) {
  FakeManager manager;
  Transcript run = runWith("", manager);
  EXPECT_TRUE(run.err.ok());
  EXPECT_EQ(run.output, banner() + kPrompt + "\n");
  EXPECT_TRUE(manager.calls.empty());
}

// Blank lines are answered as unknown commands, not skipped, so the three input lines give three
// answers. The echo uses the trimmed line and not its lower-cased copy, so `Install Now` keeps its
// capitals.
TEST(RunInteractive, UnknownCommandsEchoTheTrimmedLine) {
  FakeManager manager;
  Transcript run = runWith("\n   \n  Install Now \t\r\n", manager);
  EXPECT_EQ(run.output, banner() + kPrompt + "Unknown command: \n" + kCommands + kPrompt +
                            "Unknown command: \n" + kCommands + kPrompt + "Unknown command: Install Now\n" +
                            kCommands + kPrompt + "\n");
  EXPECT_TRUE(manager.calls.empty());
}

TEST(RunInteractive, InstallAndUninstallReportAndGoOn) {
  FakeManager manager;
  Transcript ok = runWith("INSTALL\r\nu\ni", manager);
  EXPECT_TRUE(ok.err.ok());
  EXPECT_EQ(ok.output, banner() + kPrompt + "Install completed.\n" + kPrompt + "Uninstall completed.\n" +
                           kPrompt + "Install completed.\n" + kPrompt + "\n");
  // Without a system-wide handler nothing more is asked than the action.
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"Install /opt/fb", "Uninstall", "Install /opt/fb"}));
  // With one, after each success the console asks where links go now.
  FakeManager beside;
  // The fake derives HasSystemHandler from this field, so setting it is enough to make the remark
  // ask for a Status after each action.
  beside.status.SystemHandler = "/usr/share/applications/folderbeacon.desktop";
  runWith("i\nu", beside);
  EXPECT_EQ(beside.calls,
            (std::vector<std::string>{"Install /opt/fb", "Status /opt/fb", "Uninstall", "Status /opt/fb"}));

  FakeManager failing;
  failing.installErr = base::Error::New("open x: permission denied");
  failing.uninstallErr = base::Error::New("remove y: directory not empty");
  // A failed action is only reported: the loop prompts again, and the run ends through `q` without
  // an error.
  Transcript bad = runWith("install\nuninstall\nq\n", failing);
  EXPECT_TRUE(bad.err.ok());
  EXPECT_EQ(bad.output, banner() + kPrompt + "Install failed: open x: permission denied\n" + kPrompt +
                            "Uninstall failed: remove y: directory not empty\n" + kPrompt +
                            "Leaving FolderBeacon interactive mode.\n");
}

// Quit returns from inside the loop, so neither a closing newline nor another prompt follows, and
// the `status` line is not carried out.
TEST(RunInteractive, QuitWritesNothingMore) {
  FakeManager manager;
  Transcript run = runWith("exit\nstatus\n", manager);
  EXPECT_EQ(run.output, banner() + kPrompt + "Leaving FolderBeacon interactive mode.\n");
  EXPECT_TRUE(manager.calls.empty());
}

TEST(RunInteractive, StatusPrintsTheSummaryOrEndsWithItsError) {
  FakeManager manager;
  manager.status.OS = "linux";
  manager.status.SupportLevel = "supported";
  Transcript run = runWith("status", manager);  // last line without a newline
  EXPECT_TRUE(run.err.ok());
  EXPECT_EQ(run.output, banner() + kPrompt + "Refreshing status...\n" +
                            "\nStatus\n  OS: linux\n  Support: supported\n  Installed: no\n"
                            "  Handler target: (none)\n  Matches current executable: n/a\n" +
                            kPrompt + "\n");

  // The refresh notice is written before the manager is asked, so it stays in the output; the
  // error then ends the run before `help` is read.
  manager.statusErr = base::Error::New("status broke");
  Transcript failed = runWith("s\nhelp\n", manager);
  EXPECT_EQ(failed.err.message(), "status broke");
  EXPECT_EQ(failed.output, banner() + kPrompt + "Refreshing status...\n");
}

TEST(RunInteractive, HelpPrintsUsageCommandsAndHints) {
  FakeManager manager;
  Transcript run = runWith("h\n", manager);
  EXPECT_EQ(run.output, banner() + kPrompt + kUsage + kCommands +
                            "Hints:\n"
                            "  Use `status` only when you want to inspect installation and OS support.\n"
                            "  Use `install` or `uninstall` for quick management actions.\n" +
                            kPrompt + "\n");
}

// The newline is checked before the length, so it does not count: after 65,535 bytes it ends the
// line, while any other byte in that place is an error.
TEST(RunInteractive, LineLengthLimit) {
  FakeManager manager;
  // 65,535 bytes before the newline are read (and are no command).
  Transcript fits = runWith(std::string(65535, 'x') + "\nq\n", manager);
  EXPECT_TRUE(fits.err.ok());
  EXPECT_NE(fits.output.find("Leaving FolderBeacon interactive mode.\n"), std::string::npos);

  // A carriage return counts towards the limit.
  Transcript withCR = runWith(std::string(65535, 'x') + "\r\nq\n", manager);
  EXPECT_FALSE(withCR.err.ok());

  Transcript tooLong = runWith(std::string(65536, 'x') + "\nq\n", manager);
  EXPECT_FALSE(tooLong.err.ok());
  EXPECT_FALSE(tooLong.err.message().empty());
  // The error is returned but not printed, so the output stops at the prompt.
  EXPECT_EQ(tooLong.output, banner() + kPrompt);
}

}  // namespace
}  // namespace folderbeacon::interactive
