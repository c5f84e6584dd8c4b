// The contract of the platform under folderbeacon-link, on every build:
// what a path argument becomes, with a column where the platforms differ.
#include "link/platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "internal/base/path.h"
#include "internal/base/text.h"
#include "link/link.h"

namespace folderbeacon::link {
namespace {

using namespace std::string_literals;

// What differs between the platforms' answers.
struct Column {
  /// The file operation a missing file's note names.
  std::string_view missingOp;
  /// How the link of a full local path is made.
  base::Result<std::string> (*makeLink)(std::string_view path);
  /// Why a path with a NUL byte is refused; "" where it is linked.
  std::string_view nulRefused;
  /// Whether the program offers --copy, --uris and the action options.
  bool copy, uris, actions;
};

constexpr Column kPosix = {"lstat", MakeLink, "", true, true, true};
constexpr Column kWindows = {
    "GetFileAttributes", MakeWindowsLink, "it holds a NUL byte, which no file name can", true, false, false};

// Paths with backslashes are Windows'.
const Column& here() { return base::IsSeparator('\\') ? kWindows : kPosix; }

// A fresh folder with full path `path`, removed with what is in it.
class TempFolder {
 public:
  TempFolder() {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int i = 0;; ++i) {
      const std::filesystem::path dir = base / ("folderbeacon-platform-test-" + std::to_string(i));
      if (std::filesystem::create_directory(dir)) {
        path = std::filesystem::absolute(dir).string();
        return;
      }
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  /// `name` in the folder.
  std::string operator/(std::string_view name) const {
    return path + char(std::filesystem::path::preferred_separator) + std::string(name);
  }
  std::string path;
};

TEST(ThisPlatform, OffersTheOptionsOfItsProgram) {
  EXPECT_EQ(ThisPlatform().copy, here().copy);
  EXPECT_EQ(ThisPlatform().uris, here().uris);
  EXPECT_EQ(ThisPlatform().actions, here().actions);
}

TEST(SystemPathLinker, LinksAFileThereOrNot) {
  const TempFolder folder;
  std::ofstream(folder / "a b.txt") << "x";
  struct Case {
    std::string name;
    bool there;
  };
  const std::vector<Case> cases = {{"a b.txt", true}, {"gone.txt", false}};
  const PathLinker linker = SystemPathLinker(false);
  for (const Case& c : cases) {
    const std::string path = folder / c.name;
    const base::Result<PathLink> link = linker(path);
    ASSERT_TRUE(link.ok()) << path << ": " << link.err.message();
    EXPECT_EQ(link.value.link, here().makeLink(path).value) << path;
    EXPECT_EQ(link.value.name, c.name) << path;
    EXPECT_EQ(link.value.path, path);
    if (c.there) {
      EXPECT_TRUE(link.value.missing.ok()) << link.value.missing.message();
    } else {
      const std::string prefix = std::string(here().missingOp) + " " + path + ": ";
      EXPECT_TRUE(link.value.missing.message().starts_with(prefix)) << link.value.missing.message();
      EXPECT_GT(link.value.missing.message().size(), prefix.size()) << link.value.missing.message();
    }
  }
}

TEST(SystemPathLinker, MakesARelativePathFull) {
  const std::string name = "folderbeacon-platform-test-missing";
  const base::Result<PathLink> link = SystemPathLinker(false)(name);
  ASSERT_TRUE(link.ok()) << link.err.message();
  EXPECT_EQ(link.value.path, (std::filesystem::current_path() / name).string());
  EXPECT_EQ(link.value.name, name);
  EXPECT_FALSE(link.value.missing.ok());
}

TEST(SystemPathLinker, LinksOrRefusesAPathWithANulByte) {
  const TempFolder folder;
  const std::string path = folder / "a\0b"s;
  const base::Result<PathLink> link = SystemPathLinker(false)(path);
  if (here().nulRefused.empty()) {
    ASSERT_TRUE(link.ok()) << link.err.message();
    EXPECT_EQ(link.value.link, here().makeLink(path).value);
    EXPECT_EQ(link.value.name, "a\0b"s);
  } else {
    EXPECT_EQ(link.err.message(), "cannot link " + base::Quote(path) + ": " + std::string(here().nulRefused));
  }
}

}  // namespace
}  // namespace folderbeacon::link
