# CMake generated Testfile for 
# Source directory: /work/main/internal/platform
# Build directory: /work/main/build/internal/platform
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/main/build/internal/platform/status_test[1]_include.cmake")
include("/work/main/build/internal/platform/linux_manager_test[1]_include.cmake")
