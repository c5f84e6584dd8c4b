// Test fixtures of the Windows files: a temporary folder, removed with all it
// holds. Windows only; names are UTF-8 inside, as everywhere.
#pragma once

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "internal/base/win32.h"

namespace folderbeacon::system {

/// A fresh folder in the user's temporary folder, removed with all it holds.
class TempDir {
 public:
  TempDir()
      : path_(std::filesystem::temp_directory_path() /
              ("folderbeacon-test-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(++counter_))) {
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// The UTF-8 path of `name` in the folder.
  std::string operator/(const std::string& name) const { return base::Narrow((path_ / "").wstring()) + name; }
  /// The names in the folder, in the order the system lists them.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      out.push_back(base::Narrow(entry.path().filename().wstring()));
    return out;
  }

 private:
  static inline std::atomic<int> counter_ = 0;
  std::filesystem::path path_;
};

}  // namespace folderbeacon::system
