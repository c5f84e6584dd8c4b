# Installing and packaging FolderBeacon like any desktop tool.
#
#   cmake --install build --prefix ~/.local    (or /usr/local, or /usr)
#     bin/folderbeacon
#     share/man/man1/folderbeacon.1.gz
#     share/doc/folderbeacon/copyright, changelog.gz, README.md, docs/*.md
#     <bash completions>/folderbeacon
#     share/applications/folderbeacon.desktop, the system-wide handler, and
#     "Copy FolderBeacon link" for every user of Nemo, Dolphin and Caja
#     (share/nemo/actions, share/kio/servicemenus, share/file-manager/actions;
#     neither for a prefix under HOME: there --install and
#     folderbeacon-link --install-actions make the user's own)
#   cpack --config build/CPackConfig.cmake -G DEB    (or: cd build && cpack -G DEB)
#     folderbeacon_<version>_<arch>.deb, installing under /usr; the build
#     must be configured with -DFOLDERBEACON_VERSION=<project version>.
#
# Included at the end of the top-level CMakeLists.txt, once the folderbeacon
# target exists. The executable's own install() rule sits beside the target in
# main/CMakeLists.txt.

include(GNUInstallDirs)

# --- How the executable is linked -------------------------------------------

# Linking libstdc++ and libgcc into the executable saves loading and
# relocating two shared libraries at every start (link mode starts once per
# followed link: about 0.6 ms, a fifth of a link's time, see
# docs/performance.md) and drops them from the package's dependencies, for
# about 170 KB more executable. Sanitizer and fuzzing builds keep the shared
# runtime, which their own runtime libraries expect.
option(FOLDERBEACON_STATIC_RUNTIME "Link libstdc++ and libgcc statically into folderbeacon" ON)
if(FOLDERBEACON_STATIC_RUNTIME AND NOT FOLDERBEACON_SANITIZE AND NOT FOLDERBEACON_FUZZ)
  target_link_options(folderbeacon PRIVATE -static-libstdc++ -static-libgcc)
  target_link_options(folderbeacon-link PRIVATE -static-libstdc++ -static-libgcc)
endif()

# --- Compressed files: manual pages, changelog --------------------------------

# Installs SOURCE compressed as DESTINATION/<name of SOURCE>.gz. Compressed
# the way Debian asks (gzip -9n): without the file's name and time, so the
# same text always gives the same bytes.
find_program(FOLDERBEACON_GZIP gzip REQUIRED)
function(folderbeacon_install_gzipped source destination)
  cmake_path(GET source FILENAME name)
  set(plain ${PROJECT_BINARY_DIR}/gzipped/${destination}/${name})
  add_custom_command(
    OUTPUT ${plain}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
    COMMAND ${FOLDERBEACON_GZIP} -9nf ${plain}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip_${destination}/${name}" target)
  add_custom_target(${target} ALL DEPENDS ${plain}.gz)
  install(FILES ${plain}.gz DESTINATION ${destination})
endfunction()

# The manual pages under man/, each in the section its name ends in.
set(FOLDERBEACON_MAN_PAGES
    folderbeacon.1 folderbeacon-link.1)
foreach(page IN LISTS FOLDERBEACON_MAN_PAGES)
  cmake_path(GET page EXTENSION LAST_ONLY section)
  string(SUBSTRING "${section}" 1 -1 section)
  folderbeacon_install_gzipped(${PROJECT_SOURCE_DIR}/man/${page} ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# --- Copyright, changelog and the manual ---------------------------------------

# Where Debian looks for them (share/doc/folderbeacon): the license in the
# machine-readable copyright format, and the changelog of the releases.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
folderbeacon_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_INSTALL_DOCDIR})
# The manual, as it stands in the source tree, so that its links between the
# files resolve: README.md, and docs/ beside it (the pictures left out).
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB FOLDERBEACON_MANUAL CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${FOLDERBEACON_MANUAL} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# The administrator's list of file servers, as an example to copy into
# /etc/xdg: the package itself puts nothing into /etc.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/servers.example DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        RENAME servers)

# --- Bash completion ---------------------------------------------------------

# bash-completion loads completions on demand from its completionsdir (for
# the system) and from share/bash-completion/completions under every entry of
# XDG_DATA_DIRS and under XDG_DATA_HOME (~/.local/share). The installation
# prefix is only known when `cmake --install --prefix` runs, so the choice is
# made then: the directory that pkg-config names when it lies under the
# prefix, else share/bash-completion/completions under the prefix.
find_package(PkgConfig QUIET)
set(FOLDERBEACON_PC_COMPLETIONSDIR "")
if(PKG_CONFIG_FOUND)
  pkg_get_variable(FOLDERBEACON_PC_COMPLETIONSDIR bash-completion completionsdir)
endif()
set(FOLDERBEACON_BASH_COMPLETIONSDIR "${FOLDERBEACON_PC_COMPLETIONSDIR}" CACHE PATH
    "bash-completion's completionsdir, used when it lies under the installation prefix")
set(FOLDERBEACON_DEFAULT_COMPLETIONS_DEST "${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions")

install(CODE "
  set(folderbeacon_completions_dest \"${FOLDERBEACON_DEFAULT_COMPLETIONS_DEST}\")
  set(folderbeacon_pc_dir \"${FOLDERBEACON_BASH_COMPLETIONSDIR}\")
  if(IS_ABSOLUTE \"\${folderbeacon_pc_dir}\")
    set(folderbeacon_prefix \"\${CMAKE_INSTALL_PREFIX}\")
    cmake_path(IS_PREFIX folderbeacon_prefix \"\${folderbeacon_pc_dir}\" NORMALIZE folderbeacon_pc_under_prefix)
    if(folderbeacon_pc_under_prefix)
      file(RELATIVE_PATH folderbeacon_completions_dest \"\${CMAKE_INSTALL_PREFIX}\" \"\${folderbeacon_pc_dir}\")
    endif()
  endif()
")
# The file is named after the command, which is how bash-completion finds it.
install(FILES ${PROJECT_SOURCE_DIR}/completions/folderbeacon.bash
        DESTINATION "\${folderbeacon_completions_dest}"
        RENAME folderbeacon)
install(FILES ${PROJECT_SOURCE_DIR}/completions/folderbeacon-link.bash
        DESTINATION "\${folderbeacon_completions_dest}" RENAME folderbeacon-link)

# --- The system-wide handler and actions ---------------------------------------

# A desktop entry in share/applications that runs the installed program for
# folderbeacon: links makes it the handler for every user of the machine, the
# way any packaged application handles its URL schemes; dpkg's trigger for
# that folder (desktop-file-utils) adds it to the desktop database. A user's
# own `folderbeacon --install` writes an entry of the same name into their
# data home, which the desktop reads first, so it takes precedence, and
# `--uninstall` hands links back to this one.
#
# Written when the prefix is known, at install time (cpack installs with
# prefix /usr under DESTDIR). Left out for a prefix under HOME (README
# command (1): ~/.local): share/applications there is the user's own folder,
# where --install writes its entry with a launcher that --uninstall knows; an
# entry of the build's would be overwritten by --install, or, installed again
# later, be a file that --uninstall rightly refuses to remove. Left out as
# well when the program's path would need quoting in an Exec line.
#
# With the handler go the file managers' "Copy FolderBeacon link" actions
# for every user, in the folders where Nemo, Dolphin and Caja (through
# caja-actions) read system-wide actions, running the installed
# folderbeacon-link: system_actions_gen writes them from the same source as
# folderbeacon-link --install-actions writes a user's own (link/actions.h).
# Under HOME they would be the user's own files, which --install-actions
# writes and --uninstall-actions removes.
install(CODE "
  set(folderbeacon_entry_template \"${PROJECT_SOURCE_DIR}/packaging/folderbeacon.desktop.in\")
  set(folderbeacon_bindir \"${CMAKE_INSTALL_BINDIR}\")
  set(folderbeacon_entry_out \"${PROJECT_BINARY_DIR}/system-entry/folderbeacon.desktop\")
  set(folderbeacon_actions_gen \"$<TARGET_FILE:system_actions_gen>\")
  set(folderbeacon_actions_out \"${PROJECT_BINARY_DIR}/system-actions\")
")
install(CODE [[
  set(folderbeacon_prefix "${CMAKE_INSTALL_PREFIX}")
  cmake_path(ABSOLUTE_PATH folderbeacon_bindir BASE_DIRECTORY "${folderbeacon_prefix}" NORMALIZE
             OUTPUT_VARIABLE folderbeacon_program)
  set(folderbeacon_link_program "${folderbeacon_program}/folderbeacon-link")
  string(APPEND folderbeacon_program "/folderbeacon")
  set(folderbeacon_home "$ENV{HOME}")
  set(folderbeacon_under_home FALSE)
  if(IS_ABSOLUTE "${folderbeacon_home}" AND NOT folderbeacon_home STREQUAL "/")
    cmake_path(IS_PREFIX folderbeacon_home "${folderbeacon_prefix}" NORMALIZE folderbeacon_under_home)
  endif()
  if(folderbeacon_under_home)
    message(STATUS "Not installing the system-wide handler and actions under HOME: run folderbeacon --install and folderbeacon-link --install-actions instead")
  elseif(NOT folderbeacon_program MATCHES "^[A-Za-z0-9/._+-]+$")
    message(STATUS "Not installing the system-wide handler and actions: their Exec lines would need quoting: ${folderbeacon_program}")
  else()
    set(FOLDERBEACON_EXEC "${folderbeacon_program}")
    configure_file("${folderbeacon_entry_template}" "${folderbeacon_entry_out}" @ONLY)
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES "${folderbeacon_entry_out}")
    file(REMOVE_RECURSE "${folderbeacon_actions_out}")
    execute_process(COMMAND "${folderbeacon_actions_gen}" "${folderbeacon_link_program}" "${folderbeacon_actions_out}"
                    COMMAND_ERROR_IS_FATAL ANY)
    file(INSTALL "${folderbeacon_actions_out}/" DESTINATION "${CMAKE_INSTALL_PREFIX}/share"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
         DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
]])

# --- Debian package (cpack -G DEB) -------------------------------------------

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "folderbeacon")
set(CPACK_PACKAGE_VENDOR "FolderBeacon")
set(FOLDERBEACON_PACKAGE_MAINTAINER "FolderBeacon maintainers <maintainers@folderbeacon.invalid>"
    CACHE STRING "Maintainer field of the Debian package: Name <email>")
set(CPACK_PACKAGE_CONTACT "${FOLDERBEACON_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FOLDERBEACON_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "show files named by folderbeacon: links in the file manager")
set(CPACK_PACKAGE_DESCRIPTION [=[
FolderBeacon makes links to local files work on a Linux desktop. A web page,
a chat message or a document links to folderbeacon:///home/u/report.pdf;
when the user follows the link, the desktop starts FolderBeacon, which asks
the file manager to show report.pdf selected in its folder, or, where the
file manager cannot do that, opens the folder that holds it.

The package makes it the handler of folderbeacon: links for every user of
the machine, with nothing else to run: it installs a desktop entry for the
scheme in /usr/share/applications. A user may still install a handler of
their own with folderbeacon --install (a newer build, say), which takes
precedence until folderbeacon --uninstall. folderbeacon --check reports
which handler the desktop uses and how well it supports it.

folderbeacon-link makes such links from paths. The package adds its item
Copy FolderBeacon link to the context menus of Nemo, Dolphin and Caja (with
caja-actions) for every user; folderbeacon-link --install-actions adds it
for one user, to Thunar and GNOME Files too.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")

# The program runs without the five desktop tools (it reports "unsupported"
# and says which are missing), so they are recommended, not required; so is
# desktop-file-utils, whose trigger adds the system-wide handler to the
# desktop database (see docs/deploying.md), and libnotify-bin, whose
# notify-send tells a link that cannot be shown (without it the message goes
# to standard error only, and --check says so).
# The Wayland and X11 client libraries are loaded (dlopen) only to end the
# launcher's startup sequence after a link: without them every link is shown
# all the same, the busy cursor or pending launch only lasts until the
# desktop's own timeout, and --check says which is missing. Every graphical
# desktop has both (GTK 3 needs them), and dpkg-shlibdeps does not see a
# library that is not linked, so they are written out here, with the version
# that brought the functions used (wl_proxy_marshal_flags: wayland 1.20).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "xdg-utils, libglib2.0-bin, dbus-bin, desktop-file-utils, libnotify-bin, libwayland-client0 (>= 1.20.0), libxcb1 (>= 1.12)")

# Depends: only the shared libraries the executable links against, with the
# versions dpkg-shlibdeps computes from the symbols it uses.
find_program(FOLDERBEACON_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(FOLDERBEACON_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # Without dpkg-dev: the list it gives on Debian 12, written out.
  if(FOLDERBEACON_STATIC_RUNTIME AND NOT FOLDERBEACON_SANITIZE AND NOT FOLDERBEACON_FUZZ)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.36), libexpat1 (>= 2.0.1), libutf8proc2 (>= 1.3)")
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libexpat1 (>= 2.0.1), libgcc-s1 (>= 3.0), libstdc++6 (>= 11), libutf8proc2 (>= 1.3)")
  endif()
endif()

# A package whose program calls itself "dev", or whose changelog ends at an
# older release, is refused when it is built (packaging/cpack_checks.cmake).
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog FOLDERBEACON_CHANGELOG_TOP LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
string(REGEX REPLACE "^[^ ]+ \\(([^)]*)\\).*" "\\1" CPACK_FOLDERBEACON_CHANGELOG_VERSION "${FOLDERBEACON_CHANGELOG_TOP}")
set(CPACK_FOLDERBEACON_PROGRAM_VERSION "${FOLDERBEACON_VERSION}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack_checks.cmake)

set(CPACK_SOURCE_GENERATOR "TGZ")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/")

include(CPack)
