#!/usr/bin/env bash
# The Debian package as a user meets it: builds folderbeacon_*.deb with cpack,
# checks its control fields, its compressed files and what lintian says of
# it, installs it, runs the installed program, checks the installed man page,
# bash completion, copyright and changelog, the system-wide handler and the
# file managers' system-wide "Copy FolderBeacon link" actions,
# follows links on a fresh user's desktop (desktop_test.sh), removes the
# package and checks that its files and its desktop-database entry are gone.
#
# Usage: tests/package/package_test.sh BUILD_DIR
# BUILD_DIR is a configured build tree of the sources, such as the test
# build. The package comes from a package build beside it, BUILD_DIR/package:
# a Release build of the same sources whose program reports the project
# version (FOLDERBEACON_VERSION), configured on first use.
# Needs root (or sudo), dpkg, cpack and lintian; uses apt-get when present.
# Installs nothing but the package itself, and removes it again on every way
# out.

# The small scripts given to bash -c take their operands as $1 and $2.
# shellcheck disable=SC2016
set -euo pipefail

build=${1:?usage: package_test.sh BUILD_DIR}
build=$(cd "$build" && pwd)

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo > /dev/null; then
  as_root=(sudo)
else
  echo "package_test: needs root or sudo to install the package" >&2
  exit 1
fi

installed() { [ "$(dpkg-query -W -f='${db:Status-Status}' folderbeacon 2> /dev/null)" = installed ]; }
if installed; then
  echo "package_test: folderbeacon is already installed here; remove it first (this test installs and removes it)" >&2
  exit 1
fi

work=$(mktemp -d)
we_installed=0
cleanup() {
  if [ "$we_installed" = 1 ] && dpkg-query -W folderbeacon > /dev/null 2>&1; then
    "${as_root[@]}" dpkg --purge folderbeacon > /dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
pass() { echo "ok   $1"; }
fail() { echo "FAIL $1" >&2; failures=$((failures + 1)); }
expect() { # NAME COMMAND...: the command must succeed
  local name=$1; shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}

# --- Build the package ------------------------------------------------------

# A value from a build tree's CMake cache.
cache() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }
logged() { # LOG COMMAND...: runs the command, showing its output only when it fails
  local log=$1; shift
  "$@" > "$log" 2>&1 || { cat "$log" >&2; exit 1; }
}
source=$(cache "$build" CMAKE_HOME_DIRECTORY)
package_build=$build/package
configure=(-S "$source" -B "$package_build")
if [ ! -f "$package_build/CMakeCache.txt" ]; then
  logged "$work/configure.log" cmake "${configure[@]}" -G "$(cache "$build" CMAKE_GENERATOR)" \
    -DCMAKE_CXX_COMPILER="$(cache "$build" CMAKE_CXX_COMPILER)" -DCMAKE_BUILD_TYPE=Release -DFOLDERBEACON_TESTS=OFF
fi
# Configured again, to follow a project version changed since.
logged "$work/configure.log" cmake "${configure[@]}"
version=$(cache "$package_build" CMAKE_PROJECT_VERSION)
logged "$work/configure.log" cmake "${configure[@]}" -DFOLDERBEACON_VERSION="$version"
logged "$work/build.log" cmake --build "$package_build"
# Staging and output stay in the scratch directory, not in the build tree.
logged "$work/cpack.log" cpack --config "$package_build/CPackConfig.cmake" -G DEB -B "$work/out"
debs=("$work"/out/folderbeacon_*.deb)
[ -f "${debs[0]}" ] || { echo "package_test: cpack made no folderbeacon_*.deb" >&2; exit 1; }
deb=${debs[0]}
echo "built $(basename "$deb")"
# apt's unprivileged download user must be able to read the file.
chmod 0755 "$work" "$work/out"
chmod 0644 "$deb"

# --- Control fields ---------------------------------------------------------

field() { dpkg-deb -f "$deb" "$1"; }
expect "Package is folderbeacon" test "$(field Package)" = folderbeacon
expect "Version is the project version $version" test "$(field Version)" = "$version"
expect "Section is utils" test "$(field Section)" = utils
expect "Maintainer is set" test -n "$(field Maintainer)"
expect "Description is set" test -n "$(field Description)"
# The package names of a relationship field, one a line, versions dropped.
names() { tr ',|' '\n' <<< "$1" | sed 's/^ *//; s/[ (].*//'; }
depends=$(names "$(field Depends)")
recommends=$(names "$(field Recommends)")
needed=$(readelf -d "$build/folderbeacon" 2> /dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for lib in libc6:libc.so.6 libstdc++6:libstdc++.so.6 libgcc-s1:libgcc_s.so.1 libutf8proc2:libutf8proc.so.2; do
  # libstdc++6 and libgcc-s1 drop out when the runtime is linked in.
  grep -qxF "${lib#*:}" <<< "$needed" || continue
  expect "Depends names ${lib%%:*}" grep -qxF "${lib%%:*}" <<< "$depends"
done
# The client libraries that end a launcher's startup sequence are loaded
# only then, never linked: a link run loads no Wayland or X11 library.
for lib in libwayland-client libxcb; do
  expect "the executable does not link $lib" bash -c '! grep -q "^$1\." <<< "$2"' _ "$lib" "$needed"
done
for tool in xdg-utils libglib2.0-bin dbus-bin desktop-file-utils libnotify-bin libwayland-client0 libxcb1; do
  expect "Recommends names $tool" grep -qxF "$tool" <<< "$recommends"
  expect "Depends does not name $tool" bash -c '! grep -qxF "$1" <<< "$2"' _ "$tool" "$depends"
done

# --- Contents -----------------------------------------------------------------

# No maintainer scripts: installing, upgrading, removing and purging change
# nothing but the package's own files (no user's HOME above all); dpkg's
# triggers do the rest.
expect "the package has no maintainer scripts" \
  bash -c '! dpkg-deb --ctrl-tarfile "$1" | tar -t | grep -qE "(pre|post)(inst|rm)$|config$"' _ "$deb"

dpkg-deb -x "$deb" "$work/root"
# gzip -9n leaves the file's name and time out of the header (flags and
# modification time zero), so the same text always gives the same bytes.
while IFS= read -r -d '' gz; do
  expect "${gz#"$work/root"} is compressed with gzip -9n" \
    test "$(head -c 8 "$gz" | od -An -tx1 | tr -d ' \n')" = 1f8b080000000000
done < <(find "$work/root" -name '*.gz' -print0)
# An override of a lintian tag carries its reason in a comment right above it.
overrides=$work/root/usr/share/lintian/overrides/folderbeacon
if [ -e "$overrides" ]; then
  expect "every lintian override has its reason above it" \
    awk '/^#/ { why = 1; next } /^[ \t]*$/ { why = 0; next } !why { exit 1 }' "$overrides"
fi

# --- Debian's package checker -------------------------------------------------

# Every error and warning fails the test; information tags are shown.
if command -v lintian > /dev/null; then
  status=0
  # lintian leaves a file of its ELF cache (mldbm-elf-*) in its TMPDIR.
  TMPDIR=$work lintian --fail-on error,warning --display-info "$deb" > "$work/lintian.log" 2>&1 || status=$?
  sed 's/^/  lintian: /' "$work/lintian.log"
  expect "lintian finds no error and no warning" test "$status" = 0
elif [ -n "${CI:-}" ]; then
  fail "lintian is installed"
else
  echo "skip lintian: not installed (Debian package lintian)"
fi

# --- Install ----------------------------------------------------------------

if command -v apt-get > /dev/null; then
  # Refuse to pull anything else in: the test must leave the system as it was.
  others=$("${as_root[@]}" apt-get install -s --no-install-recommends "$deb" 2> /dev/null |
    awk '$1 == "Inst" && $2 != "folderbeacon" { print $2 }')
  if [ -n "$others" ]; then
    echo "package_test: installing would also install: $(echo "$others" | tr '\n' ' ')- install those first" >&2
    exit 1
  fi
  we_installed=1
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "$deb" > "$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; exit 1; }
else
  we_installed=1
  "${as_root[@]}" dpkg -i "$deb" > "$work/install.log" 2>&1 || { cat "$work/install.log" >&2; exit 1; }
fi
expect "package is installed" installed

# --- The installed program --------------------------------------------------

expect "/usr/bin/folderbeacon is executable" test -x /usr/bin/folderbeacon
status=0
out=$(/usr/bin/folderbeacon --help 2> "$work/help.err") || status=$?
expect "--help exits 0" test "$status" = 0
expect "--help prints the usage text naming version $version" \
  test "${out%%$'\n'*}" = "FolderBeacon $version - install/uninstall/check for folderbeacon:// protocol"
expect "--help prints nothing on stderr" test ! -s "$work/help.err"
# Without any desktop tool (the Recommends) it still runs and says so; the
# home directory is a scratch one, so nothing of the user's is read.
mkdir "$work/home"
status=0
out=$(env -i HOME="$work/home" PATH="$work/nothing" /usr/bin/folderbeacon --check 2>&1) || status=$?
expect "--check without the desktop tools exits 1" test "$status" = 1
expect "--check without the desktop tools reports unsupported" grep -q '^  Support: unsupported$' <<< "$out"

man1=/usr/share/man/man1/folderbeacon.1.gz
expect "man page is installed" test -f "$man1"
if command -v man > /dev/null; then
  expect "man page renders" bash -c 'man -l "$1" 2> /dev/null | grep -q "^EXIT STATUS"' _ "$man1"
fi
completionsdir=$(pkg-config --variable=completionsdir bash-completion 2> /dev/null || true)
case $completionsdir in /usr/*) ;; *) completionsdir=/usr/share/bash-completion/completions ;; esac
expect "bash completion is installed" test -f "$completionsdir/folderbeacon"
expect "bash completion defines the completion" \
  bash -c 'source "$1" && complete -p folderbeacon > /dev/null' _ "$completionsdir/folderbeacon"

# folderbeacon-link comes in the same package, with its own page and completion.
expect "folderbeacon-link links a path" \
  test "$(/usr/bin/folderbeacon-link '/tmp/a b' 2> /dev/null)" = "folderbeacon:/tmp/a%20b"
expect "folderbeacon-link's man page is installed" test -f /usr/share/man/man1/folderbeacon-link.1.gz
expect "folderbeacon-link's bash completion defines the completion" \
  bash -c 'source "$1" && complete -p folderbeacon-link > /dev/null' _ "$completionsdir/folderbeacon-link"

doc=/usr/share/doc/folderbeacon
expect "copyright is in the machine-readable format" \
  test "$(head -n 1 "$doc/copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
# The text of the last License paragraph of a copyright file, unfolded.
license_text() {
  awk '/^License: / { text = "" } /^ / { text = text substr($0, 2) "\n" } END { printf "%s", text }' "$1" |
    sed 's/^\.$//'
}
expect "copyright holds the license text of LICENSE" \
  cmp -s <(license_text "$doc/copyright") <(sed -n '/^Permission/,$p' "$source/LICENSE")
expect "changelog's newest entry is version $version" \
  bash -c 'gzip -dc "$1" | head -n 1 | grep -q "^folderbeacon ($2) "' _ "$doc/changelog.gz" "$version"
# The manual that the man pages and --help name, with its files side by side.
expect "the manual is installed" cmp -s "$doc/README.md" "$source/README.md"
expect "the manual's files are installed beside it" cmp -s "$doc/docs/links.md" "$source/docs/links.md"

# --- Links for every user -----------------------------------------------------

entry=/usr/share/applications/folderbeacon.desktop
database=/usr/share/applications/mimeinfo.cache
expect "the system-wide handler is installed" test -f "$entry"
expect "the system-wide handler is a valid desktop entry" desktop-file-validate "$entry"
expect "the system-wide handler runs /usr/bin/folderbeacon" grep -qxF 'Exec=/usr/bin/folderbeacon %u' "$entry"
# As the user's own entry: launchers hand on their startup id, which
# brings a reused window to the front.
expect "the system-wide handler asks for startup notification" grep -qxF 'StartupNotify=true' "$entry"
expect "dpkg's trigger added it to the desktop database" \
  grep -qE '^x-scheme-handler/folderbeacon=(.*;)?folderbeacon\.desktop(;|$)' "$database"

# --- "Copy FolderBeacon link" for every user ------------------------------------

# Where Nemo, Dolphin and Caja (through caja-actions) read actions for every
# user, under the names and with the keys each needs, running the installed
# folderbeacon-link with the selection's URIs as arguments.
nemo_action=/usr/share/nemo/actions/folderbeacon-copy-link.nemo_action
dolphin_menu=/usr/share/kio/servicemenus/folderbeacon-copy-link.desktop
caja_action=/usr/share/file-manager/actions/folderbeacon-copy-link.desktop
exec_line='Exec=/usr/bin/folderbeacon-link --copy --uris -- %U'
# has FILE GROUP LINE...: each LINE is a line of FILE's group [GROUP].
has() {
  local file=$1 group=$2 line
  shift 2
  for line in "$@"; do
    awk -v group="[$group]" -v line="$line" '/^\[/ { here = ($0 == group) } here && $0 == line { found = 1 }
      END { exit !found }' "$file" || { echo "  $file: no line $line in [$group]" >&2; return 1; }
  done
}
for file in "$nemo_action" "$dolphin_menu" "$caja_action"; do
  expect "$file is the package's, readable by everyone" \
    bash -c 'dpkg -S "$1" 2> /dev/null | grep -qxF "folderbeacon: $1" && [ "$(stat -c %a "$1")" = 644 ]' _ "$file"
  expect "$file is no user's own (no --install-actions marker)" \
    bash -c '! grep -q "added by folderbeacon-link --install-actions" "$1"' _ "$file"
done
expect "Nemo's action has its keys" has "$nemo_action" "Nemo Action" \
  "Name=Copy FolderBeacon link" "$exec_line" "Selection=notnone" "Extensions=any;" "Quote=double"
expect "Dolphin's service menu has its keys" has "$dolphin_menu" "Desktop Entry" \
  "Type=Service" "X-KDE-ServiceTypes=KonqPopupMenu/Plugin" "MimeType=all/all;" "Actions=folderbeaconCopyLink;"
expect "Dolphin's service menu's action runs folderbeacon-link" has "$dolphin_menu" \
  "Desktop Action folderbeaconCopyLink" "Name=Copy FolderBeacon link" "$exec_line"
expect "Caja's action has its keys" has "$caja_action" "Desktop Entry" \
  "Type=Action" "Name=Copy FolderBeacon link" "Profiles=folderbeaconCopyLink;"
expect "Caja's action's profile runs folderbeacon-link without a shell" has "$caja_action" \
  "X-Action-Profile folderbeaconCopyLink" "$exec_line" "ExecutionMode=Normal" "MimeTypes=all/all;"

# A desktop user who has never run FolderBeacon: nobody when we are root, on
# copies of the test scripts that nobody can read.
as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
  else
    "$@"
  fi
}
user_env=(env -i PATH=/usr/local/bin:/usr/bin:/bin TMPDIR=/tmp LANG=C.UTF-8 CI="${CI:-}")
mkdir -p "$work/scripts/tests/package" "$work/scripts/tests/integration"
cp "$source/tests/package/desktop_test.sh" "$work/scripts/tests/package/"
cp "$source"/tests/integration/{lib.sh,desktop_lib.sh,filemanager_service.py} "$work/scripts/tests/integration/"
chmod -R a+rX "$work/scripts"
status=0
as_user "${user_env[@]}" HOME=/nonexistent bash "$work/scripts/tests/package/desktop_test.sh" /usr/bin/folderbeacon || status=$?
expect "a fresh user's desktop hands links to the packaged program (desktop_test.sh)" test "$status" = 0

# --- Remove -----------------------------------------------------------------

if command -v apt-get > /dev/null; then
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 remove -y -qq folderbeacon > "$work/remove.log" 2>&1 ||
    { cat "$work/remove.log" >&2; exit 1; }
else
  "${as_root[@]}" dpkg -r folderbeacon > "$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; exit 1; }
fi
# The package has no configuration files, so removing it leaves no trace in
# dpkg's database; purge all the same should that ever change.
if dpkg-query -W folderbeacon > /dev/null 2>&1; then "${as_root[@]}" dpkg --purge folderbeacon > /dev/null; fi
we_installed=0
expect "package is no longer installed" bash -c '! dpkg-query -W folderbeacon > /dev/null 2>&1'
expect "/usr/bin/folderbeacon is gone" test ! -e /usr/bin/folderbeacon
expect "man page is gone" test ! -e "$man1"
expect "bash completion is gone" test ! -e "$completionsdir/folderbeacon"
expect "folderbeacon-link and its files are gone" bash -c '! test -e "$1" -o -e "$2" -o -e "$3"' _ \
  /usr/bin/folderbeacon-link /usr/share/man/man1/folderbeacon-link.1.gz "$completionsdir/folderbeacon-link"
expect "copyright and changelog are gone" test ! -e "$doc"
expect "the system-wide handler is gone" test ! -e "$entry"
expect "the file managers' system-wide actions are gone" \
  bash -c '! test -e "$1" -o -e "$2" -o -e "$3"' _ "$nemo_action" "$dolphin_menu" "$caja_action"
expect "the desktop database no longer lists it" bash -c '! grep -qs "folderbeacon" "$1"' _ "$database"
mkdir "$work/fresh" && chmod 777 "$work/fresh"
mime=$(as_user "${user_env[@]}" HOME="$work/fresh" XDG_DATA_DIRS=/usr/share gio mime x-scheme-handler/folderbeacon 2>&1)
expect "gio mime lists no application for the scheme" bash -c '! grep -q "\.desktop" <<< "$1"' _ "$mime"

if [ "$failures" -ne 0 ]; then
  echo "package_test: $failures check(s) failed" >&2
  exit 1
fi
echo "package_test: all checks passed"
