# Read by cpack for each package it builds (CPACK_PROJECT_CONFIG_FILE): a
# Debian package or the Windows zip and the programs in it carry one and the
# same version, and so does the newest entry of the Debian changelog.

if(CPACK_GENERATOR STREQUAL "DEB" OR CPACK_GENERATOR STREQUAL "ZIP")
  if(NOT CPACK_FOLDERBEACON_PROGRAM_VERSION STREQUAL CPACK_PACKAGE_VERSION)
    message(FATAL_ERROR
      "The package is version ${CPACK_PACKAGE_VERSION}, but the program calls itself "
      "\"${CPACK_FOLDERBEACON_PROGRAM_VERSION}\": configure the package build with "
      "-DFOLDERBEACON_VERSION=${CPACK_PACKAGE_VERSION}.")
  endif()
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
  if(NOT CPACK_FOLDERBEACON_CHANGELOG_VERSION STREQUAL CPACK_PACKAGE_VERSION)
    message(FATAL_ERROR
      "The package is version ${CPACK_PACKAGE_VERSION}, but the newest entry of "
      "packaging/changelog is ${CPACK_FOLDERBEACON_CHANGELOG_VERSION}: add an entry for this release.")
  endif()
endif()
