# CMake generated Testfile for 
# Source directory: /work/main/interactive
# Build directory: /work/main/build/interactive
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/main/build/interactive/interactive_test[1]_include.cmake")
