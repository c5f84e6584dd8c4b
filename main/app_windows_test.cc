// Link mode on Windows, from the link to the shell calls, with the Windows
// Manager over a fake shell.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "internal/platform/windows/manager/manager.h"
#include "main/app.h"

namespace folderbeacon::main {
namespace {

using platform::windows_manager::Manager;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Without LOCALAPPDATA there is no limit on links: each case is shown.
class NoFloodLimit {
 public:
  NoFloodLimit() {
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", saved_, DWORD(std::size(saved_)));
    had_ = n > 0 && n < std::size(saved_);
    SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
  }
  ~NoFloodLimit() { SetEnvironmentVariableW(L"LOCALAPPDATA", had_ ? saved_ : nullptr); }

 private:
  wchar_t saved_[32768];
  bool had_ = false;
};

struct Followed {
  int status;
  std::vector<std::string> calls;
};

// Follows `link` on a machine where C:\Users\me holds a few files.
Followed follow(const std::string& link) {
  const std::map<std::string, std::uint32_t> existing = {
      {"C:\\", FILE_ATTRIBUTE_DIRECTORY},
      {"C:\\Users", FILE_ATTRIBUTE_DIRECTORY},
      {"C:\\Users\\me", FILE_ATTRIBUTE_DIRECTORY},
      {"C:\\Users\\me\\My Files", FILE_ATTRIBUTE_DIRECTORY},
      {"C:\\Users\\me\\My Files\\50% #1 \xc3\xa9t\xc3\xa9.txt", FILE_ATTRIBUTE_ARCHIVE},
      {"C:\\Users\\me\\report.pdf", FILE_ATTRIBUTE_ARCHIVE},
      {"C:\\Users\\me\\setup.exe", FILE_ATTRIBUTE_ARCHIVE},
      {"C:\\Users\\me\\run.bat", FILE_ATTRIBUTE_ARCHIVE},
  };
  Followed run{0, {}};
  Manager manager;
  manager.shell.attributes = [&](const std::string& path) -> std::optional<std::uint32_t> {
    run.calls.push_back("attributes " + path);
    const auto it = existing.find(path);
    if (it == existing.end()) return std::nullopt;
    return it->second;
  };
  manager.shell.showSelected = [&](const std::string& path) {
    run.calls.push_back("showSelected " + path);
    return base::Error{};
  };
  manager.shell.tell = [&](const std::string& summary, const std::string& body) {
    run.calls.push_back("tell " + summary + " | " + body);
    return base::Error{};
  };
  const NoFloodLimit noLimit;
  run.status = FollowLink(manager, link);
  return run;
}

TEST(FollowLink, ShowsLocalItemsInExplorer) {
  struct Case {
    std::string link;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"folderbeacon:///C:/Users/me/report.pdf",
       {R"(attributes C:\Users\me\report.pdf)", R"(showSelected C:\Users\me\report.pdf)"}},
      {"folderbeacon:///C:/Users/me/My%20Files/50%2525%20%231%20%C3%A9t%C3%A9.txt",
       {"attributes C:\\Users\\me\\My Files\\50% #1 \xc3\xa9t\xc3\xa9.txt",
        "showSelected C:\\Users\\me\\My Files\\50% #1 \xc3\xa9t\xc3\xa9.txt"}},
      {R"(folderbeacon:C:\Users\me)", {R"(attributes C:\Users\me)", R"(showSelected C:\Users\me)"}},
      {"folderbeacon://C:/Users/me/setup.exe",
       {R"(attributes C:\Users\me\setup.exe)", R"(showSelected C:\Users\me\setup.exe)"}},
      {"folderbeacon:///C:/Users/me/run.bat",
       {R"(attributes C:\Users\me\run.bat)", R"(showSelected C:\Users\me\run.bat)"}},
      {"folderbeacon:///C:/Users/me/gone/report.pdf",
       {R"(attributes C:\Users\me\gone\report.pdf)", R"(attributes C:\Users\me\gone)",
        R"(attributes C:\Users\me)", R"(showSelected C:\Users\me)"}},
  };
  for (const Case& c : cases) {
    const Followed run = follow(c.link);
    EXPECT_EQ(run.status, 0) << c.link;
    EXPECT_EQ(run.calls, c.calls) << c.link;
  }
}

TEST(FollowLink, RefusesShareLinksTouchingNothingAndTellsTheServer) {
  for (const std::string link : {"folderbeacon://fs/projects/Q3/report.pdf", R"(folderbeacon:\\fs\projects)",
                                 "folderbeacon:////fs/projects/x", "folderbeacon://user@fs/projects/x",
                                 "folderbeacon://fs:445/projects/x", "folderbeacon://fs/projects/../../x"}) {
    const Followed run = follow(link);
    EXPECT_EQ(run.status, 1) << link;
    // Only the message: no file or shell call on the share's path.
    ASSERT_EQ(run.calls.size(), 1u) << link;
    EXPECT_THAT(run.calls[0], StartsWith("tell ")) << link;
    EXPECT_THAT(run.calls[0], HasSubstr("the server \"fs")) << link;
  }
}

}  // namespace
}  // namespace folderbeacon::main
