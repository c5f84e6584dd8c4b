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

# The Windows Installer package for every user of a machine
# (folderbeacon.wxs.in), built with the programs when wixl is there (it comes
# with Debian's msitools, in the "windows" package set) and the programs
# report the package's version (scripts/windows.sh configures it):
#   folderbeacon-<version>-x64.msi
# wixl reads every file by a name relative to the folder it runs in: msi/
# holds the stripped programs, as the zip holds them, and the texts.
find_program(FOLDERBEACON_WIXL wixl)
set(FOLDERBEACON_MSI_VERSION ${FOLDERBEACON_PACKAGE_VERSION})
set(msi_dir ${PROJECT_BINARY_DIR}/msi)
set(msi ${PROJECT_BINARY_DIR}/folderbeacon-${FOLDERBEACON_PACKAGE_VERSION}-x64.msi)
configure_file(${PROJECT_SOURCE_DIR}/packaging/folderbeacon.wxs.in ${msi_dir}/folderbeacon.wxs @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${msi_dir}/LICENSE.txt COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/docs/windows.md ${msi_dir}/README-Windows.md COPYONLY)
set(msi_programs folderbeacon folderbeaconw folderbeacon-link folderbeacon-linkw)
set(strip_programs)
foreach(program IN LISTS msi_programs)
  list(APPEND strip_programs COMMAND ${CMAKE_STRIP} -o ${msi_dir}/${program}.exe $<TARGET_FILE:${program}>)
endforeach()
# Like the zip, the package carries the version its programs report.
if(NOT FOLDERBEACON_WIXL)
  message(STATUS "wixl not found: no Windows Installer package (./scripts/install-deps.sh windows)")
elseif(NOT FOLDERBEACON_VERSION STREQUAL FOLDERBEACON_PACKAGE_VERSION)
  message(STATUS "No Windows Installer package: the programs report \"${FOLDERBEACON_VERSION}\", not "
                 "${FOLDERBEACON_PACKAGE_VERSION} (-DFOLDERBEACON_VERSION=${FOLDERBEACON_PACKAGE_VERSION})")
else()
  add_custom_command(OUTPUT ${msi}
    ${strip_programs}
    COMMAND ${FOLDERBEACON_WIXL} --arch x64 -o ${msi} folderbeacon.wxs
    WORKING_DIRECTORY ${msi_dir}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/folderbeacon.wxs.in ${msi_dir}/folderbeacon.wxs
            ${msi_dir}/LICENSE.txt ${msi_dir}/README-Windows.md ${msi_programs}
    COMMENT "Windows Installer package: wixl" VERBATIM)
  add_custom_target(msi ALL DEPENDS ${msi})
endif()
