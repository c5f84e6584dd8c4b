// Test fixtures for every room that touches the system, on both builds: a
// temporary folder, an environment variable and a working directory, each
// put back as it was, and small file helpers. Paths are UTF-8 on Windows,
// bytes on POSIX, as everywhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace folderbeacon::system {

/// The system's reason for a failure as the code under test words it:
/// `errnum`'s on POSIX, the Win32 error `code`'s on Windows.
std::string ReasonText(int errnum, unsigned long code);

/// `path` as std::filesystem and the file streams take it.
std::filesystem::path NativePath(const std::string& path);
/// The text of `path`, as the code under test takes paths.
std::string PathText(const std::filesystem::path& path);

/// The whole content of `path` ("" when it cannot be read).
std::string slurp(const std::string& path);
/// Writes `content` to `path`, replacing what was there.
void spit(const std::string& path, const std::string& content);
/// Permission bits of `path` (not followed if a link), or -1 when it does
/// not exist.
int modeOf(const std::string& path);

/// A fresh folder of its own in the system's temporary folder (/tmp on
/// POSIX), removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  /// The path of `name` in the folder, after the platform's separator.
  std::string operator/(const std::string& name) const;
  /// The names in the folder, in the order the system lists them.
  std::vector<std::string> names() const;

 private:
  std::string path_;
};

/// Sets (or, with nullopt, unsets) an environment variable for one scope,
/// for every reader in the process: getenv, and on Windows also
/// GetEnvironmentVariableW. (The C runtime of Windows keeps no empty value:
/// "" unsets it there, and sets it empty for GetEnvironmentVariableW.)
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

/// Runs the scope in another working directory.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(NativePath(dir));
  }
  ~ScopedCwd() { std::filesystem::current_path(old_); }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path old_;
};

// What each platform's test_support_*.cc gives test_support.cc.
namespace test_support {
/// Makes a fresh folder for a TempDir: its path, or "" on failure.
std::string MakeTempDir();
/// The platform's separator.
char Separator();
/// The variable `name`, or none when it is unset.
std::optional<std::string> GetEnv(const char* name);
/// Sets (or unsets) the variable `name`.
void SetEnv(const char* name, const std::optional<std::string>& value);
}  // namespace test_support

}  // namespace folderbeacon::system
