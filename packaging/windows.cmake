# The Windows programs as a zip, for a user or an administrator to unpack
# anywhere:
#
#   cpack --config build-windows/CPackConfig.cmake    (scripts/windows.sh build)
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
set(CPACK_PACKAGE_FILE_NAME "folderbeacon-${PROJECT_VERSION}-windows-x86_64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The Windows Installer package for every user of a machine
# (folderbeacon.wxs.in), made by `cmake --build build-windows --target msi`
# (scripts/windows.sh build):
#   folderbeacon-<version>-x64.msi
# wixl comes with Debian's msitools (the "windows" package set).
find_program(FOLDERBEACON_WIXL wixl)
set(FOLDERBEACON_MSI_VERSION ${PROJECT_VERSION})
# wixl reads every file by a name relative to the folder it runs in: the
# programs' own, and copies of the texts beside them.
configure_file(${PROJECT_SOURCE_DIR}/packaging/folderbeacon.wxs.in ${PROJECT_BINARY_DIR}/folderbeacon.wxs @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/docs/windows.md ${PROJECT_BINARY_DIR}/README-Windows.md COPYONLY)
set(msi ${PROJECT_BINARY_DIR}/folderbeacon-${PROJECT_VERSION}-x64.msi)
if(FOLDERBEACON_WIXL)
  add_custom_command(OUTPUT ${msi}
    COMMAND ${FOLDERBEACON_WIXL} --arch x64 -o ${msi} folderbeacon.wxs
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    DEPENDS ${PROJECT_BINARY_DIR}/folderbeacon.wxs ${PROJECT_BINARY_DIR}/LICENSE.txt ${PROJECT_BINARY_DIR}/README-Windows.md
            folderbeacon folderbeaconw folderbeacon-link folderbeacon-linkw
    COMMENT "Windows Installer package: wixl" VERBATIM)
  add_custom_target(msi DEPENDS ${msi})
else()
  add_custom_target(msi COMMAND ${CMAKE_COMMAND} -E echo "wixl not found: ./scripts/install-deps.sh windows"
                    COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
endif()
