#include "internal/platform/windows/manager/manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace folderbeacon::platform::windows_manager {
namespace {

using namespace std::string_literals;
using ::testing::HasSubstr;

constexpr std::uint32_t kFile = FILE_ATTRIBUTE_ARCHIVE;
constexpr std::uint32_t kFolder = FILE_ATTRIBUTE_DIRECTORY;

// A shell over a few existing paths that records every call in order.
struct FakeShell {
  std::map<std::string, std::uint32_t> existing = {
      {"C:\\", kFolder},
      {"C:\\Users", kFolder},
      {"C:\\Users\\me", kFolder},
      {"C:\\Users\\me\\report.pdf", kFile},
      {"C:\\Users\\me\\setup.exe", kFile},
      {"C:\\Users\\me\\run.bat", kFile},
  };
  Error showError;
  std::vector<std::string> calls;

  Manager manager() {
    Manager m;
    m.shell.attributes = [this](const std::string& path) -> std::optional<std::uint32_t> {
      calls.push_back("attributes " + path);
      const auto it = existing.find(path);
      if (it == existing.end()) return std::nullopt;
      return it->second;
    };
    m.shell.showSelected = [this](const std::string& path) {
      calls.push_back("showSelected " + path);
      return showError;
    };
    m.shell.tell = [this](const std::string& summary, const std::string& body) {
      calls.push_back("tell " + summary + " | " + body);
      return Error{};
    };
    return m;
  }
};

TEST(OpenTarget, ShowsTheItemOrTheNearestFolderAndTouchesNothingElse) {
  struct Case {
    std::string path;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {R"(C:\Users\me\report.pdf)",
       {R"(attributes C:\Users\me\report.pdf)", R"(showSelected C:\Users\me\report.pdf)"}},
      {"C:/Users/me/report.pdf",
       {R"(attributes C:\Users\me\report.pdf)", R"(showSelected C:\Users\me\report.pdf)"}},
      {R"(C:\Users\x\..\me\.\report.pdf)",
       {R"(attributes C:\Users\me\report.pdf)", R"(showSelected C:\Users\me\report.pdf)"}},
      {R"(C:\Users\me\)", {R"(attributes C:\Users\me)", R"(showSelected C:\Users\me)"}},
      // Programs and batch files are only selected: no call can run them.
      {R"(C:\Users\me\setup.exe)",
       {R"(attributes C:\Users\me\setup.exe)", R"(showSelected C:\Users\me\setup.exe)"}},
      {R"(C:\Users\me\run.bat)",
       {R"(attributes C:\Users\me\run.bat)", R"(showSelected C:\Users\me\run.bat)"}},
      {R"(C:\Users\me\gone\away.pdf)",
       {R"(attributes C:\Users\me\gone\away.pdf)", R"(attributes C:\Users\me\gone)",
        R"(attributes C:\Users\me)", R"(showSelected C:\Users\me)"}},
      // A file is no folder to show in place of what is below it.
      {R"(C:\Users\me\report.pdf\page)",
       {R"(attributes C:\Users\me\report.pdf\page)", R"(attributes C:\Users\me\report.pdf)",
        R"(attributes C:\Users\me)", R"(showSelected C:\Users\me)"}},
      {R"(C:\gone)", {R"(attributes C:\gone)", R"(attributes C:\)", R"(showSelected C:\)"}},
      {"C:", {R"(attributes C:\)", R"(showSelected C:\)"}},
  };
  for (const Case& c : cases) {
    FakeShell shell;
    EXPECT_TRUE(shell.manager().OpenTarget(c.path).ok()) << c.path;
    EXPECT_EQ(shell.calls, c.calls) << c.path;
  }
}

TEST(OpenTarget, RefusesNetworkDevicesAndUnreadableNamesBeforeAnyCall) {
  struct Case {
    std::string path;
    std::string error;
  };
  const std::vector<Case> cases = {
      {R"(\\fs\projects\Q3\report.pdf)", R"(is on the server "fs")"},
      {"//fs/projects", R"(is on the server "fs")"},
      {R"(\/fs\projects)", R"(is on the server "fs")"},
      {R"(\\\x)", R"(is on the server "")"},
      {R"(\\?\C:\Users\me\report.pdf)", "is a device path"},
      {R"(\\?\UNC\fs\projects)", "is a device path"},
      {R"(\\.\PIPE\x)", "is a device path"},
      {R"(C:\Users\me\NUL)", "names a device"},
      {R"(C:\Users\me\COM1)", "names a device"},
      {"C:\\Users\\me\\a\0b"s, "holds a NUL byte"},
      {"C:\\Users\\me\\\xff.pdf", "not UTF-8"},
  };
  for (const Case& c : cases) {
    FakeShell shell;
    const Error err = shell.manager().OpenTarget(c.path);
    EXPECT_THAT(err.message(), HasSubstr(c.error)) << c.path;
    EXPECT_TRUE(shell.calls.empty()) << c.path;
  }
}

TEST(OpenTarget, FailsWhenNoFolderAboveExistsAndPassesTheShellsError) {
  FakeShell shell;
  EXPECT_THAT(shell.manager().OpenTarget(R"(Q:\x\y)").message(),
              HasSubstr("does not exist, and neither does any folder above it"));
  EXPECT_EQ(shell.calls,
            (std::vector<std::string>{R"(attributes Q:\x\y)", R"(attributes Q:\x)", R"(attributes Q:\)"}));

  FakeShell noDesktop;
  noDesktop.showError = Error::New("Explorer did not show C:\\Users\\me: the shell answered S_FALSE");
  EXPECT_EQ(noDesktop.manager().OpenTarget(R"(C:\Users\me)").message(), noDesktop.showError.message());
}

TEST(OpenShare, RefusesAndTouchesNothing) {
  FakeShell shell;
  const Error err = shell.manager().OpenShare({"fs", "projects", "Q3/report.pdf"});
  EXPECT_THAT(err.message(), HasSubstr(R"(the share "projects" on the server "fs" is not opened)"));
  EXPECT_THAT(err.message(), HasSubstr(R"(open \\fs\projects in Explorer yourself)"));
  EXPECT_TRUE(shell.calls.empty());
}

TEST(Notify, TellsThroughTheShell) {
  FakeShell shell;
  EXPECT_TRUE(shell.manager().Notify("Summary", "Body").ok());
  EXPECT_EQ(shell.calls, std::vector<std::string>{"tell Summary | Body"});
}

TEST(NetworkServerOf, NamesTheFirstElementAfterTwoSeparators) {
  EXPECT_EQ(NetworkServerOf(R"(\\fs\share)"), "fs");
  EXPECT_EQ(NetworkServerOf("//fs"), "fs");
  EXPECT_EQ(NetworkServerOf(R"(\\)"), "");
  EXPECT_EQ(NetworkServerOf(R"(\\?\C:\x)"), "?");
  EXPECT_EQ(NetworkServerOf(R"(C:\x)"), std::nullopt);
  EXPECT_EQ(NetworkServerOf(R"(\x)"), std::nullopt);
}

}  // namespace
}  // namespace folderbeacon::platform::windows_manager
