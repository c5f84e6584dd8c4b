# CMake generated Testfile for 
# Source directory: /work/main/tests
# Build directory: /work/main/build/tests
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[integration.cli_test]=] "bash" "/work/main/tests/integration/cli_test.sh" "/work/main/build/folderbeacon")
set_tests_properties([=[integration.cli_test]=] PROPERTIES  LABELS "integration" TIMEOUT "300" _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;6;add_test;/work/main/tests/CMakeLists.txt;0;")
add_test([=[integration.console_test]=] "bash" "/work/main/tests/integration/console_test.sh" "/work/main/build/folderbeacon")
set_tests_properties([=[integration.console_test]=] PROPERTIES  LABELS "integration" TIMEOUT "300" _BACKTRACE_TRIPLES "/work/main/tests/CMakeLists.txt;6;add_test;/work/main/tests/CMakeLists.txt;0;")
