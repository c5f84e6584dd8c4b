// Writes the system-wide "Copy FolderBeacon link" actions (SystemActions in
// actions.h) running EXE into DIR, each at its path below the data folder.
// Run at install time, once the installed program's path is known
// (packaging/packaging.cmake); not installed itself.
//
//   system_actions_gen EXE DIR
#include <cstdio>
#include <string>

#include "internal/base/output.h"
#include "link/actions.h"
#include "link/files.h"

int main(int argc, char** argv) {
  using namespace folderbeacon;
  if (argc != 3) {
    base::Write(stderr, "usage: system_actions_gen EXE DIR\n");
    return 2;
  }
  base::Result<std::vector<link::SystemAction>> actions = link::SystemActions(argv[1]);
  if (!actions.ok()) {
    base::Write(stderr, "system_actions_gen: " + actions.err.message() + "\n");
    return 1;
  }
  for (const link::SystemAction& action : actions.value) {
    const std::string path = std::string(argv[2]) + "/" + action.path;
    if (base::Error err = link::WriteFileWhole(path, action.content, system::Access::kEveryone); !err.ok()) {
      base::Write(stderr, "system_actions_gen: " + err.message() + "\n");
      return 1;
    }
  }
  return 0;
}
