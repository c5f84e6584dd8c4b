// The entry point of folderbeacon-link: options, then either links for the
// PATH arguments or one of the file-manager action modes.
#pragma once

namespace folderbeacon::link {

/// Runs the program on the process arguments and returns its exit status:
/// 0 success, 1 a path refused or an operation failed, 2 a command-line error.
int Main(int argc, char** argv);

}  // namespace folderbeacon::link
