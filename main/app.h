// The entry point's logic: options, executable path, Manager, one mode.
#pragma once

namespace folderbeacon::main {

/// Runs the program on the process arguments and returns its exit status.
int Main(int argc, char** argv);

}  // namespace folderbeacon::main
