/*
 * Holds the fixture code that both platforms share; whatever differs between them goes through
 * NativePath, PathText and the test_support functions. The fixtures undo their work in their
 * destructors, so their scope decides how long a folder or a variable's value lasts.
 */
#include "internal/system/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace folderbeacon::system {

std::string slurp(const std::string& path) {
  std::ifstream in(NativePath(path), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void spit(const std::string& path, const std::string& content) {
  // The unnamed stream closes at the end of the statement, so the content is written out before
  // the function returns.
  std::ofstream(NativePath(path), std::ios::binary) << content;
}

int modeOf(const std::string& path) {
  std::error_code err;
  const std::filesystem::file_status status = std::filesystem::symlink_status(NativePath(path), err);
  // A missing file may come back as a status rather than an error, so both are checked.
  if (err || !std::filesystem::exists(status)) return -1;
  return int(status.permissions() & std::filesystem::perms::mask);
}

TempDir::TempDir() : path_(test_support::MakeTempDir()) { EXPECT_NE(path_, "") << "no temporary folder"; }

TempDir::~TempDir() {
  std::error_code ignored;
  // Uses the overload that takes an error code, because a destructor must not throw.
  if (!path_.empty()) std::filesystem::remove_all(NativePath(path_), ignored);
}

std::string TempDir::operator/(const std::string& name) const {
  return path_ + test_support::Separator() + name;
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(NativePath(path_)))
    out.push_back(PathText(entry.path().filename()));
  return out;
}

// The old value is read before the new one is set. Only the pointer `name` is kept, so its text
// must outlive the object.
ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value)
    : name_(name), old_(test_support::GetEnv(name)) {
  test_support::SetEnv(name_, value);
}

ScopedEnv::~ScopedEnv() { test_support::SetEnv(name_, old_); }

}  // namespace folderbeacon::system
