#!/bin/sh
# Installs the Debian packages FolderBeacon needs: "build" for building and
# running it, "test" for building and running every test as well. "test"
# takes in "filemanagers" (the file managers that the end-to-end tests reveal
# in), "browsers" (the tests that follow links through real browsers and
# xdg-desktop-portal), "documents" (the test that follows links in
# documents), "sessions" (window focus under X11, Wayland, GNOME Shell and
# KDE Plasma's KWin), "shares" (links to files on network shares) and
# "windows" (the Windows build and its tests under wine); these large sets
# come without recommended packages.
# Works as root, or through sudo for another user.
set -eu
what=${1:-build}

build="cmake ninja-build g++ pkg-config libutf8proc-dev libexpat1-dev libwayland-dev libxcb1-dev"
# The five desktop tools: xdg-mime and xdg-open, gio and gdbus, dbus-send.
desktop="xdg-utils libglib2.0-bin dbus-bin"
test="googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  clang-tidy clang-format cppcheck
  dbus-daemon python3 python3-gi desktop-file-utils util-linux bsdutils
  xvfb xdotool xclip xsel x11-apps imagemagick
  hyperfine time groff-base man-db bash-completion dpkg-dev lintian"
# Every file manager with an org.freedesktop.FileManager1 D-Bus service, and
# kde-open5 (kde-cli-tools), which xdg-open runs in KDE mode.
filemanagers="thunar nautilus nemo caja dolphin kde-cli-tools"
# The accessibility bus, GTK 3's bridge to it and its GObject bindings: the
# file-manager test chooses menu items by their labels.
accessibility="at-spi2-core libatk-adaptor gir1.2-atspi-2.0"
# Chromium and Firefox ESR, the portal with its GTK backend, and the tools
# that drive them on Xvfb.
browsers="chromium firefox-esr xdg-desktop-portal xdg-desktop-portal-gtk
  xvfb xdotool imagemagick desktop-file-utils dbus-daemon python3 python3-gi"
# LibreOffice Writer (which also exports the PDF), Evince and Okular: the
# applications that hand a link in a document to xdg-open, GLib and KIO.
documents="libreoffice-writer evince okular
  xvfb xdotool desktop-file-utils dbus-daemon python3 python3-gi"
# The window-focus and Wayland tests: a window manager that prevents focus
# stealing, GTK 3 for Python (the window a link is followed from), and
# headless sway with its keyboard and clipboard tools.
sessions="metacity gir1.2-gtk-3.0 sway wtype wl-clipboard"
# GNOME Shell, headless, and the portal's GNOME backend, for the GNOME Shell
# test.
gnome="gnome-shell xdg-desktop-portal-gnome"
# KDE Plasma's compositor headless, its screenshot tool and the Wayland
# platform of Qt for it and Dolphin, the portal's KDE backend, and what the
# test client that types keys into KWin is made from (wayland-scanner and
# KDE's protocol files; libwayland-dev is a build package).
kde="kwin-wayland kde-spectacle qtwayland5 xdg-desktop-portal-kde
  libwayland-bin plasma-wayland-protocols"
# The share test: a Samba server on loopback in a network namespace of the
# test's own (iproute2), GVfs's SMB backend and its FUSE folder for the GTK
# file managers, and KIO's smb worker for Dolphin.
shares="samba gvfs-backends gvfs-fuse iproute2 kio-extras"
# The Windows build: Debian's mingw-w64 cross compiler (posix threads), wine
# to run its tests, GoogleTest's sources, built for Windows with the tests
# (the "build" set makes the Unicode tables on this machine), Xvfb, the X
# server wine's explorer windows open on in the real tests, and strace, which
# shows the files a program under wine reaches for a share's path.
windows="g++-mingw-w64-x86-64-posix wine wine64 googletest xvfb strace msitools wixl"

# Packages installed with their recommendations, and those without.
heavy=""
case $what in
  build) packages="$build $desktop" ;;
  test) packages="$build $desktop $test" heavy="$filemanagers $accessibility $browsers $documents $sessions $gnome $kde $shares $windows" ;;
  filemanagers) packages="$desktop" heavy="$filemanagers $accessibility" ;;
  browsers) packages="$desktop" heavy="$browsers" ;;
  documents) packages="$desktop" heavy="$documents" ;;
  sessions) packages="$desktop" heavy="$sessions $gnome $kde $accessibility" ;;
  shares) packages="$desktop" heavy="$shares $filemanagers $accessibility" ;;
  windows) packages="$build" heavy="$windows" ;;
  *) echo "usage: $0 [build|test|filemanagers|browsers|documents|sessions|shares|windows]" >&2; exit 2 ;;
esac

if [ "$(id -u)" -eq 0 ]; then as_root=""; else as_root="sudo"; fi
# Another apt may be at work: wait up to ten minutes for dpkg's lock.
apt_get() { $as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }

# apt-get update takes the lock of the package lists, which it does not wait
# for: try again while someone else holds it, for up to ten minutes.
tries=0
until out=$(apt_get update -qq 2>&1); do
  tries=$((tries + 1))
  case $out in
    *"Could not get lock"* | *"Unable to lock"*) [ "$tries" -lt 60 ] || { echo "$out" >&2; exit 1; } ;;
    *) echo "$out" >&2; exit 1 ;;
  esac
  sleep 10
done
[ -z "$out" ] || echo "$out" >&2
# shellcheck disable=SC2086
apt_get install -y -qq $packages > /dev/null
# shellcheck disable=SC2086
[ -z "$heavy" ] || apt_get install -y -qq --no-install-recommends $heavy > /dev/null
