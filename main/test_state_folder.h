// The folder where the limit on links keeps its state, set for one test.
#pragma once

#include <optional>
#include <string>

namespace folderbeacon::main {

/// Points flood_limit::StateDir() below `dir`, an existing folder that only
/// this user may write, for one scope; nullopt leaves no limit at all.
class ScopedStateFolder {
 public:
  explicit ScopedStateFolder(const std::optional<std::string>& dir);
  ~ScopedStateFolder();
  ScopedStateFolder(const ScopedStateFolder&) = delete;
  ScopedStateFolder& operator=(const ScopedStateFolder&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace folderbeacon::main
