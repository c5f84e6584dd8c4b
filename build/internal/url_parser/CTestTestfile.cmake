# CMake generated Testfile for 
# Source directory: /work/main/internal/url_parser
# Build directory: /work/main/build/internal/url_parser
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/main/build/internal/url_parser/url_parser_test[1]_include.cmake")
