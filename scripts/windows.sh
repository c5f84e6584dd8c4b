#!/usr/bin/env bash
# The Windows build, cross-compiled with mingw-w64, and its unit tests under
# wine, headless:
#   scripts/windows.sh build   configures and builds build-windows/, its zip
#                              (build-windows/folderbeacon-VERSION-windows-x86_64.zip)
#                              and its Windows Installer package
#                              (build-windows/folderbeacon-VERSION-x64.msi)
#   scripts/windows.sh test    builds, then runs the unit tests under wine,
#                              then the real tests (tests/windows) on Xvfb
# Both install the packages first (./scripts/install-deps.sh windows, through
# sudo unless root). CMAKE_BUILD_PARALLEL_LEVEL limits the build jobs.
#
# The tests run in a throwaway WINEPREFIX and HOME, which wine's own server
# for that prefix alone is ended with; nothing is written to the real
# desktop's menus and no Mono or Gecko installer is offered.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage.sh
mode=${1:-}
case $mode in
  build | test) ;;
  *) echo "usage: $0 build|test" >&2; exit 2 ;;
esac

# wine64 and wineserver are not on PATH in Debian's packages.
wine_dir=/usr/lib/wine
export PATH=$wine_dir:$PATH

scratch=""
finish() {
  local status=$?
  stage_end
  if [ -n "$scratch" ]; then
    # Only the server of this prefix: other runs of wine on this machine
    # keep theirs.
    WINEPREFIX=$scratch/prefix wineserver -k 2> /dev/null || true
    rm -rf "$scratch"
  fi
  exit "$status"
}
trap finish EXIT

stage "packages: ./scripts/install-deps.sh windows"
./scripts/install-deps.sh windows
stage "configure build-windows/"
cmake -S . -B build-windows -G Ninja -DFOLDERBEACON_WERROR=ON -DFOLDERBEACON_TESTS=ON \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The programs report the version that the zip carries (cpack checks it).
version=$(sed -n 's/^FOLDERBEACON_PACKAGE_VERSION:INTERNAL=//p' build-windows/CMakeCache.txt)
cmake -B build-windows -DFOLDERBEACON_VERSION="$version" > /dev/null
stage "build for Windows"
cmake --build build-windows
stage "zip: cpack"
(cd build-windows && cpack --config CPackConfig.cmake > cpack.log) || { cat build-windows/cpack.log >&2; exit 1; }
ls build-windows/folderbeacon-*-windows-x86_64.zip build-windows/folderbeacon-*-x64.msi
[ "$mode" = test ] || exit 0

stage "wine: a new prefix"
scratch=$(mktemp -d)
mkdir "$scratch/home" "$scratch/tmp"
# TMPDIR too: wineserver keeps its socket in a folder of its own there,
# which would otherwise stay behind in /tmp.
export WINEPREFIX=$scratch/prefix WINEARCH=win64 HOME=$scratch/home TMPDIR=$scratch/tmp
# No debugger either: a test that crashes fails at once instead of waiting
# for its time to run out.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d" WINEDEBUG=-all
# Arguments and output beyond ASCII pass whole only in a UTF-8 locale.
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
# Every step is bounded: a wine that hangs fails the run, and the exit trap
# ends this prefix's server.
timeout 300 wine64 wineboot --init < /dev/null > /dev/null 2>&1
# Let the first session end: its services keep the standard output of the
# program that started it, so a ctest reading that pipe would never end.
timeout 120 wineserver -w
# A new session, kept up by a persistent server, started with nothing to
# inherit.
wineserver -p
timeout 120 wine64 wineboot < /dev/null > /dev/null 2>&1

stage "unit tests under wine: ctest -LE heavy"
ctest --test-dir build-windows --output-on-failure -j4 --timeout 120 -LE heavy
# Each real test makes a prefix, a session and an X server of its own, so
# they run side by side.
stage "real tests under wine on Xvfb: ctest -j2 -L heavy"
ctest --test-dir build-windows --output-on-failure -j2 -L heavy
