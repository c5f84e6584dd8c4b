#!/bin/sh
# Installs the Debian packages FolderBeacon needs: "build" for building and
# running it, "test" for building and running every test as well, "browsers"
# for the tests that follow links through real browsers and
# xdg-desktop-portal (part of "test").
# Works as root, or through sudo for another user.
set -eu
what=${1:-build}

build="cmake ninja-build g++ pkg-config libutf8proc-dev"
# The five desktop tools: xdg-mime and xdg-open, gio and gdbus, dbus-send.
desktop="xdg-utils libglib2.0-bin dbus-bin"
test="googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  clang-tidy clang-format cppcheck
  dbus-daemon python3 python3-gi desktop-file-utils util-linux bsdutils
  xvfb thunar xdotool x11-apps imagemagick
  hyperfine time groff-base man-db bash-completion dpkg-dev lintian"
# Chromium and Firefox ESR, the portal with its GTK backend, and the tools
# that drive them on Xvfb.
browsers="chromium firefox-esr xdg-desktop-portal xdg-desktop-portal-gtk
  xvfb xdotool imagemagick desktop-file-utils dbus-daemon python3 python3-gi"

case $what in
  build) packages="$build $desktop" ;;
  test) packages="$build $desktop $test $browsers" ;;
  browsers) packages="$desktop $browsers" ;;
  *) echo "usage: $0 [build|test|browsers]" >&2; exit 2 ;;
esac

if [ "$(id -u)" -eq 0 ]; then as_root=""; else as_root="sudo"; fi
$as_root apt-get update -qq
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $packages > /dev/null
