#!/usr/bin/env bash
# Under wine, on a headless X server in a throwaway prefix (tests/windows/
# wine_lib.sh): the link handler folderbeaconw.exe, registered as the
# machine-wide key runs it, following a link into an Explorer window that is
# open already, next to a bare program making the same two shell calls
# (listview_probe reveal: SHParseDisplayName, SHOpenFolderAndSelectItems).
# Both are started the same way (wine64 PROGRAM ARG, hyperfine -N, which
# reads a backslash as an escape outside single quotes); the limit
# on links is on, its state removed before every run so that no link is held
# back; and the console program folderbeacon.exe following the same link.
# Then the same link through the shell's road (start /wait LINK).
#   bench/windows_reveal.sh [BUILD_WINDOWS_DIR]    (default build-windows)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(readlink -f "${1:-$here/../build-windows}")
# shellcheck source=tests/windows/wine_lib.sh
source "$here/../tests/windows/wine_lib.sh"
fbw_setup "$build/folderbeaconw.exe"
fbw_need hyperfine jq
probe=$build/tests/windows/listview_probe.exe
fbw_start

# Installed as the zip is unpacked, and registered for the shell's road.
install_dir=$FB_ROOT/FolderBeacon
mkdir -p -- "$install_dir" "$FB_ROOT/files/Reports" || fb_die "cannot create the folders"
cp -- "$build/folderbeacon.exe" "$build/folderbeaconw.exe" "$install_dir/" || fb_die "cannot copy the programs"
printf 'report\n' >"$FB_ROOT/files/Reports/q3.txt"
handler=$install_dir/folderbeaconw.exe
fbw_run 60 reg add 'HKLM\Software\Classes\folderbeacon' /v 'URL Protocol' /d '' /f
fbw_run 60 reg add 'HKLM\Software\Classes\folderbeacon\shell\open\command' /ve \
  /d "\"$(fbw_path "$handler")\" \"%1\"" /f
fb_expect_eq "reg add the command: exit status" "$FB_STATUS" 0

file=$(fbw_path "$FB_ROOT/files/Reports/q3.txt")
link=folderbeacon:///${file//\\//}
# The Explorer window, open before any timed run.
fbw_run 60 "$probe" reveal "$file"
fbw_run 60 "$probe" wait 30 q3.txt Reports
fb_expect_eq "the window on Reports" "$FB_STATUS" 0
fbw_run 60 "$handler" "$link"
fb_expect_eq "folderbeaconw.exe $link: exit status" "$FB_STATUS" 0 || cat -- "$FB_STDERR" >&2
state=$(find "$WINEPREFIX/drive_c/users" -maxdepth 5 -type d -name FolderBeacon -path '*/AppData/Local/*' | head -n 1)
[ -n "$state" ] || fb_die "no state folder of the limit in the prefix"

runs=${FBW_BENCH_RUNS:-40}
hyperfine -N --warmup 5 --runs "$runs" --export-json "$FB_LOG/direct.json" --prepare "rm -rf -- $state" \
  -n "folderbeaconw.exe LINK" "wine64 $handler $link" \
  -n "listview_probe reveal PATH" "wine64 $probe reveal '$file'" \
  -n "folderbeacon.exe LINK (the console program)" "wine64 $install_dir/folderbeacon.exe $link" >&2 ||
  fb_die "hyperfine failed"
hyperfine -N --warmup 3 --runs "$runs" --export-json "$FB_LOG/shell.json" --prepare "rm -rf -- $state" \
  -n "start /wait LINK" "wine64 start /wait $link" >&2 || fb_die "hyperfine failed"
# After the runs, the item is still the one selected: every run showed it.
fbw_run 60 "$probe" wait 30 q3.txt Reports
fb_expect_eq "q3.txt selected after the runs" "$FB_STATUS" 0

jq -r '.results[] | "| \(.command) | \(.median * 1000 | floor) | \(.min * 1000 | floor) |"' \
  "$FB_LOG/direct.json" "$FB_LOG/shell.json"
jq -r '"median over median: \(.results[0].median / .results[1].median * 100 | round / 100)x"' "$FB_LOG/direct.json"
fb_finish
