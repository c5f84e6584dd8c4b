#!/usr/bin/env bash
# Under wine: a link to a share on a server this computer does not use makes
# no file call on it. Wine reaches \\SERVER\SHARE\... through
# WINEPREFIX/dosdevices/unc/SERVER/SHARE, so every file call on the share is a
# system call naming that folder: the programs run under strace, and no
# traced call may name dosdevices/unc at all. The same link with SERVER in the
# administrator's list shows that the trace sees such calls.
#   unc_untouched_test.sh FOLDERBEACON_EXE FOLDERBEACON_LINK_EXE
# Runs in the prefix that ctest's environment names (WINEPREFIX).
set -euo pipefail
folderbeacon=$1 link=$2

if [ -z "${WINEPREFIX:-}" ] || ! command -v strace > /dev/null; then
  echo "needs WINEPREFIX and strace" >&2
  # In CI a missing tool fails rather than skips.
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi
export WINEDEBUG=-all
server=fbunknown$$
share=$WINEPREFIX/dosdevices/unc/$server/share
list='HKLM\SOFTWARE\Policies\FolderBeacon\Servers'
scratch=$(mktemp -d)
# shellcheck disable=SC2317  # run by the EXIT trap
finish() {
  timeout 60 wine64 reg delete "$list" /v "$server" /f < /dev/null > /dev/null 2>&1 || true
  rm -rf "$WINEPREFIX/dosdevices/unc/$server" "$scratch"
}
trap finish EXIT
mkdir -p "$share"
echo x > "$share/x.txt"

# Traces `wine64 ARGS` into $scratch/trace: the file calls and directory reads
# of the program and of every process it starts; bounded.
traced() {
  timeout 60 strace -f -qq -o "$scratch/trace" -e trace=%file,getdents64 wine64 "$@" \
    < /dev/null > "$scratch/out" 2>&1 || true
}

status=0
for what in "share link:folderbeacon://$server/share/x.txt" \
  "UNC link:folderbeacon:\\\\$server\\share\\x.txt" \
  "slash link:folderbeacon:////$server/share/x.txt"; do
  traced "$folderbeacon" "${what#*:}"
  if grep -qi 'dosdevices/unc' "$scratch/trace"; then
    echo "FAIL ${what%%:*}: folderbeacon.exe touched the unknown server's folder:" >&2
    grep -i 'dosdevices/unc' "$scratch/trace" | head -5 >&2
    status=1
  elif ! grep -q "the server \"$server\"" "$scratch/out"; then
    echo "FAIL ${what%%:*}: the error does not name the server:" >&2
    cat "$scratch/out" >&2
    status=1
  fi
done

# folderbeacon-link.exe makes the link without looking at the share.
traced "$link" "\\\\$server\\share\\x.txt"
if grep -qi 'dosdevices/unc' "$scratch/trace"; then
  echo "FAIL folderbeacon-link.exe touched the server's folder" >&2
  status=1
elif ! grep -q "^folderbeacon://$server/share/x.txt" "$scratch/out"; then
  echo "FAIL folderbeacon-link.exe made no share link:" >&2
  cat "$scratch/out" >&2
  status=1
fi

# The control: listed, the server is tried, and the trace shows it.
timeout 60 wine64 reg add "$list" /v "$server" /d "$server" /f < /dev/null > /dev/null 2>&1
traced "$folderbeacon" "folderbeacon://$server/share/x.txt"
if ! grep -qi "dosdevices/unc/$server/share/x.txt" "$scratch/trace"; then
  echo "FAIL the trace shows no call on a listed server's file: it would not see one on another" >&2
  status=1
fi
exit "$status"
