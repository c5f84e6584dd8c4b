# CMake generated Testfile for 
# Source directory: /work/main/internal/base
# Build directory: /work/main/build/internal/base
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/main/build/internal/base/base_test[1]_include.cmake")
