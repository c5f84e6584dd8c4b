# The Windows programs as a zip, for a user or an administrator to unpack
# anywhere:
#
#   cpack --config build-windows/CPackConfig.cmake    (scripts/windows.sh build)
#     configured with -DFOLDERBEACON_VERSION=<project version>:
#     folderbeacon-<version>-windows-x86_64.zip
#       folderbeacon-<version>-windows-x86_64/folderbeacon.exe, folderbeaconw.exe
#       folderbeacon-<version>-windows-x86_64/folderbeacon-link.exe
#       folderbeacon-<version>-windows-x86_64/folderbeacon-linkw.exe
#       folderbeacon-<version>-windows-x86_64/LICENSE.txt, README-Windows.md
#
# Included at the end of the top-level CMakeLists.txt for a Windows build.
# The programs are linked statically, so the zip needs no DLL beside them.

install(TARGETS folderbeacon folderbeaconw RUNTIME DESTINATION .)
if(TARGET folderbeacon-link)
  install(TARGETS folderbeacon-link RUNTIME DESTINATION .)
endif()
# Explorer's "Copy FolderBeacon link" runs it; folderbeacon --install finds
# it beside folderbeacon.exe.
if(TARGET folderbeacon-linkw)
  install(TARGETS folderbeacon-linkw RUNTIME DESTINATION .)
endif()
# Windows' own editors and Explorer know a file by its extension.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/docs/windows.md DESTINATION . RENAME README-Windows.md)

set(CPACK_GENERATOR "ZIP")
set(CPACK_PACKAGE_NAME "folderbeacon")
set(CPACK_PACKAGE_VENDOR "FolderBeacon")
set(CPACK_PACKAGE_VERSION "${FOLDERBEACON_PACKAGE_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "folderbeacon-${FOLDERBEACON_PACKAGE_VERSION}-windows-x86_64")
# A zip whose programs call themselves "dev", or another version than the
# zip's name, is refused when it is built (packaging/cpack_checks.cmake).
set(CPACK_FOLDERBEACON_PROGRAM_VERSION "${FOLDERBEACON_VERSION}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack_checks.cmake)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
