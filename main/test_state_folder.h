// The folder where the limit on links keeps its state, set for one test.
#pragma once

#include <optional>
#include <string>

#include "internal/system/test_support.h"

namespace folderbeacon::main {

/// The environment variable that flood_limit::StateDir() reads here.
extern const char* const kStateFolderVariable;

/// Points flood_limit::StateDir() below `dir`, an existing folder that only
/// this user may write, for one scope; nullopt leaves no limit at all.
class ScopedStateFolder {
 public:
  explicit ScopedStateFolder(const std::optional<std::string>& dir) : env_(kStateFolderVariable, dir) {}

 private:
  system::ScopedEnv env_;
};

}  // namespace folderbeacon::main
