#!/usr/bin/env bash
# The Windows Installer package under wine, as an administrator deploys it,
# in a throwaway prefix:
#   - `msiexec /i folderbeacon-VERSION-x64.msi /qn SERVERS=...` puts the
#     programs under C:\Program Files\FolderBeacon and writes the scheme's
#     machine-wide key, the Explorer verb for every user and the
#     administrator's list of servers (read back with reg.exe);
#   - a link followed through the shell (`wine start LINK`) shows the item
#     selected in Explorer (read back from its list view), with no console
#     window on the way;
#   - the installed folderbeacon.exe --check says links reach FolderBeacon
#     system-wide and names the listed servers;
#   - `msiexec /x` removes every file, and HKLM\Software\Classes and
#     HKLM\SOFTWARE\Policies are as they were before (reg.exe exports
#     compared).
#
#   bash tests/windows/msi_test.sh build-windows/folderbeacon.exe build-windows/folderbeacon-VERSION-x64.msi
# with FB_WINDOWS_PROBE set to the built listview_probe.exe (ctest sets it).
set -uo pipefail
# shellcheck source=tests/windows/wine_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_lib.sh"
fbw_setup "$1"
msi=${2:-}
probe=${FB_WINDOWS_PROBE:-}
[ -f "$probe" ] || fb_die "no such file: '$probe' (set FB_WINDOWS_PROBE)"
# The package is built only where wixl is (msitools).
if [ ! -f "$msi" ]; then
  fbw_need wixl
  fb_die "no such file: '$msi' (usage: msi_test.sh FOLDERBEACON_EXE MSI)"
fi
test_start=$EPOCHREALTIME

files=$FB_ROOT/files
mkdir -p -- "$files/Deployed reports" || fb_die "cannot create the files"
printf 'report\n' >"$files/Deployed reports/Q3 100%.txt"

fbw_start

# A new prefix has no HKLM\SOFTWARE\Policies, which Windows has: made first,
# so that what the package leaves is all the exports before and after
# differ by.
fbw_run 60 reg add 'HKLM\SOFTWARE\Policies' /f
fb_expect_eq "reg add HKLM\\SOFTWARE\\Policies: exit status" "$FB_STATUS" 0
export_keys() {
  local key
  for key in 'HKLM\Software\Classes' 'HKLM\SOFTWARE\Policies'; do
    fbw_run 60 reg export "$key" "$(fbw_path "$FB_LOG/$(basename "${key//\\//}")-$1.reg")" /y
    fb_expect_eq "reg export $key $1: exit status" "$FB_STATUS" 0
  done
}
export_keys before

# --- install
fbw_run 180 msiexec /i "$(fbw_path "$(cd "$(dirname "$msi")" && pwd)/$(basename "$msi")")" /qn 'SERVERS=fs; nas.corp.example'
fb_expect_eq "msiexec /i: exit status" "$FB_STATUS" 0 || cat -- "$FB_STDOUT" "$FB_STDERR" >&2
install_dir=$WINEPREFIX/drive_c/Program\ Files/FolderBeacon
for name in folderbeacon.exe folderbeaconw.exe folderbeacon-link.exe folderbeacon-linkw.exe LICENSE.txt \
  README-Windows.md; do
  [ -f "$install_dir/$name" ] || fb_fail "not installed: C:\\Program Files\\FolderBeacon\\$name"
done
dir_windows='C:\Program Files\FolderBeacon'
classes='HKLM\Software\Classes'
# KEY|/ve or the value's name|DATA
values=(
  "$classes\\folderbeacon|/ve|URL:FolderBeacon"
  "$classes\\folderbeacon|URL Protocol|"
  "$classes\\folderbeacon\\shell\\open\\command|/ve|\"$dir_windows\\folderbeaconw.exe\" \"%1\""
  "$classes\\*\\shell\\FolderBeacon.CopyLink|/ve|Copy FolderBeacon link"
  "$classes\\*\\shell\\FolderBeacon.CopyLink\\command|/ve|\"$dir_windows\\folderbeacon-linkw.exe\" --copy \"%1\""
  "$classes\\Directory\\shell\\FolderBeacon.CopyLink\\command|/ve|\"$dir_windows\\folderbeacon-linkw.exe\" --copy \"%1\""
  "$classes\\Directory\\Background\\shell\\FolderBeacon.CopyLink\\command|/ve|\"$dir_windows\\folderbeacon-linkw.exe\" --copy \"%V\""
  "$classes\\Drive\\shell\\FolderBeacon.CopyLink\\command|/ve|\"$dir_windows\\folderbeacon-linkw.exe\" --copy \"%1\""
  "HKLM\\SOFTWARE\\Policies\\FolderBeacon\\Servers|FolderBeacon installer|fs; nas.corp.example"
)
for case in "${values[@]}"; do
  IFS='|' read -r key name want <<<"$case"
  if [ "$name" = /ve ]; then fbw_reg_value "$key" /ve; else fbw_reg_value "$key" /v "$name"; fi ||
    fb_fail "$key: no value ${name}: $(cat -- "$FB_STDOUT" "$FB_STDERR")"
  fb_expect_eq "$key ${name}" "$REG_VALUE" "$want"
done

# --- a link through the shell, with no console window
fbw_run 60 "$install_dir/folderbeacon-link.exe" "$(fbw_path "$files/Deployed reports/Q3 100%.txt")"
link=$(tr -d '\r' <"$FB_STDOUT" | head -n 1)
[[ $link == folderbeacon:* ]] || fb_die "folderbeacon-link.exe made no link: $link"
fbw_watch_consoles "$probe" link
fb_pace_link
# Waiting for the program, so that the watch covers the whole of its run.
fbw_run 60 start /wait "$link"
fb_expect_eq "start /wait $link: exit status" "$FB_STATUS" 0 || cat -- "$FB_STDOUT" "$FB_STDERR" >&2
fbw_run 60 "$probe" wait 30 "Q3 100%.txt" "Deployed reports"
fb_expect_eq "start $link: the item selected" "$FB_STATUS" 0 || cat -- "$FB_STDOUT" "$FB_STDERR" >&2
fbw_unwatch_consoles
[ -z "$CONSOLES" ] || fb_fail "the link showed console windows: $CONSOLES"


# --- --check
fbw_run 60 "$install_dir/folderbeacon.exe" --check
fb_expect_eq "--check: exit status" "$FB_STATUS" 0 || cat -- "$FB_STDOUT" "$FB_STDERR" >&2
for want in "Installed: system-wide" "fs" "nas.corp.example"; do
  tr -d '\r' <"$FB_STDOUT" | grep -qF -- "$want" || fb_fail "--check: no '$want' in: $(cat -- "$FB_STDOUT")"
done

# --- uninstall
fbw_run 180 msiexec /x "$(fbw_path "$(cd "$(dirname "$msi")" && pwd)/$(basename "$msi")")" /qn
fb_expect_eq "msiexec /x: exit status" "$FB_STATUS" 0 || cat -- "$FB_STDOUT" "$FB_STDERR" >&2
[ ! -e "$install_dir" ] || fb_fail "left behind: $(find "$install_dir" | head -5)"
export_keys after
# Windows Installer keeps its own register of installed products below
# HKLM\Software\Classes\Installer, whose empty keys stay (Windows has them
# from its first installed package on): they are not compared.
readable_export() {
  iconv -f UTF-16 -t UTF-8 -- "$1" | tr -d '\r' |
    awk '/^\[/ { skip = index($0, "[HKEY_LOCAL_MACHINE\\Software\\Classes\\Installer") == 1 } !skip'
}
for name in Classes Policies; do
  readable_export "$FB_LOG/$name-before.reg" >"$FB_LOG/$name-before.txt"
  readable_export "$FB_LOG/$name-after.reg" >"$FB_LOG/$name-after.txt"
  cmp -s -- "$FB_LOG/$name-before.txt" "$FB_LOG/$name-after.txt" ||
    fb_fail "HKLM $name differs after msiexec /x: $(diff -- "$FB_LOG/$name-before.txt" "$FB_LOG/$name-after.txt" | head -20)"
done

fb_log "test took $(fbw_seconds_since "$test_start") s (prefix ${FBW_INIT_SECONDS} s, session ${FBW_SESSION_SECONDS} s)"
fb_finish
