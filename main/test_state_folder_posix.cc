// StateDir reads XDG_RUNTIME_DIR here.
#include <stdlib.h>

#include "main/test_state_folder.h"

namespace folderbeacon::main {

namespace {

constexpr const char* kVariable = "XDG_RUNTIME_DIR";

void set(const std::optional<std::string>& value) {
  if (value) {
    setenv(kVariable, value->c_str(), 1);
  } else {
    unsetenv(kVariable);
  }
}

}  // namespace

ScopedStateFolder::ScopedStateFolder(const std::optional<std::string>& dir) {
  if (const char* old = getenv(kVariable)) saved_ = old;
  set(dir);
}

ScopedStateFolder::~ScopedStateFolder() { set(saved_); }

}  // namespace folderbeacon::main
