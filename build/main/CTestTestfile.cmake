# CMake generated Testfile for 
# Source directory: /work/main/main
# Build directory: /work/main/build/main
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/main/build/main/cli_test[1]_include.cmake")
