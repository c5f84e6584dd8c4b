#!/usr/bin/env bash
# The shell calls a Windows program uses to show an item selected in its
# folder, made under wine by listview_probe itself (SHParseDisplayName, then
# SHOpenFolderAndSelectItems(pidl, 0, nullptr, 0)), and read back from the
# explorer window's list view: a file whose name holds a blank, "%", "#" and
# letters beyond ASCII; a folder; a program and a batch file, which are
# selected and never run; and a second item in a folder already shown, which
# takes the selection from the first. And what the shell refuses: a missing
# item, forward slashes, a drive root, a share (whose server it does not look
# for; the trace of file calls that shows it is proven on a plain read).
#
#   bash tests/windows/reveal_probe_test.sh build-windows/tests/windows/listview_probe.exe
# with FB_WINDOWS_MARKER set to the built run_marker.exe (ctest sets it).
set -uo pipefail
# shellcheck source=tests/windows/wine_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_lib.sh"
fbw_setup "$1"
marker=${FB_WINDOWS_MARKER:-}
[ -f "$marker" ] || fb_die "FB_WINDOWS_MARKER names no file: $marker"
probe=$FB_EXE
test_start=$EPOCHREALTIME

files=$FB_ROOT/files
# Each folder shown has a name of its own: the probe tells windows apart by
# the folder's display name.
text_dir="Q3 100% #1 ü"
text_name="Bericht 50% #2 – Größe 日本.txt"
mkdir -p -- "$files/$text_dir" "$files/Projects/Q3 folder" "$files/programs" "$files/control" ||
  fb_die "cannot create the files"
printf 'report\n' >"$files/$text_dir/$text_name"
printf 'first\n' >"$files/programs/readme.txt"
# The program and the batch file leave NAME.ran beside themselves if anything
# runs them.
fbw_plant_programs "$files/programs" "$marker"
cp -- "$files/programs/setup.exe" "$files/programs/install.bat" "$files/control/"

fbw_start

# The traces work: run directly, the copies in control/ leave theirs.
fbw_run 60 "$(fbw_path "$files/control/setup.exe")"
fb_expect_eq "control setup.exe: exit status" "$FB_STATUS" 0
fbw_run 60 cmd /c "$(fbw_path "$files/control/install.bat")"
fb_expect_eq "control install.bat: exit status" "$FB_STATUS" 0
for name in setup.exe install.bat; do
  [ -e "$files/control/$name.ran" ] || fb_fail "control/$name left no trace when run"
done

# PATH|MESSAGE: what the shell refuses, tried while no explorer window is
# open, and none opens: a missing item is not parsed, nor a path with forward
# slashes, and a drive root, which no folder holds, is not shown.
refused=(
  "$(fbw_path "$files/programs/missing.txt")|listview_probe: SHParseDisplayName 0x80070002"
  "Z:$files/programs/readme.txt|listview_probe: SHParseDisplayName 0x80070057"
  'C:\|listview_probe: SHOpenFolderAndSelectItems 0x00000001'
)
for case in "${refused[@]}"; do
  IFS='|' read -r path message <<<"$case"
  fbw_run 60 "$probe" reveal "$path"
  fb_expect_eq "reveal $path: exit status" "$FB_STATUS" 1
  grep -qFx -- "$message" "$FB_STDERR" || fb_fail "reveal $path: no line $message in: $(cat -- "$FB_STDERR")"
done
fbw_run 60 "$probe" list
fb_expect_eq "list: exit status" "$FB_STATUS" 0
fb_expect_file "$FB_STDOUT"

# PATH|FOLDER SHOWN|ITEM SELECTED. The last two are in a folder shown before:
# its window is used again, and the new item is the only one selected.
cases=(
  "$files/$text_dir/$text_name|$text_dir|$text_name"
  "$files/Projects/Q3 folder|Projects|Q3 folder"
  "$files/programs/readme.txt|programs|readme.txt"
  "$files/programs/setup.exe|programs|setup.exe"
  "$files/programs/install.bat|programs|install.bat"
)
timings=()
for case in "${cases[@]}"; do
  IFS='|' read -r path folder item <<<"$case"
  fb_log "reveal $path"
  start=$EPOCHREALTIME
  fbw_run 60 "$probe" reveal "$(fbw_path "$path")"
  if ! fb_expect_eq "reveal $item: exit status" "$FB_STATUS" 0; then
    cat -- "$FB_STDERR" >&2
    continue
  fi
  fbw_run 60 "$probe" wait 30 "$item" "$folder"
  timings+=("$item $(fbw_seconds_since "$start") s")
  if ! fb_expect_eq "$item selected in $folder: exit status" "$FB_STATUS" 0; then
    cat -- "$FB_STDOUT" "$FB_STDERR" >&2
    continue
  fi
  # The window of that folder, read once more: the item selected and focused,
  # nothing else selected.
  fbw_run 60 "$probe" list
  fb_expect_eq "list: exit status" "$FB_STATUS" 0
  awk -F'\t' -v folder="$folder" '$2 == folder' "$FB_STDOUT" >"$FB_LOG/window"
  fb_expect_file "$FB_LOG/window" "$(printf 'window\t%s' "$folder")" \
    "$(printf 'selected\t%s\t%s' "$folder" "$item")" "$(printf 'focused\t%s\t%s' "$folder" "$item")"
done
fb_log "shown and read back in: $(IFS=,; printf '%s' "${timings[*]}")"

# Nothing ran.
fbw_expect_none_ran "$probe" "$files/programs" "showing"
# Shares. Wine reaches \\SERVER\SHARE\... through the prefix's
# dosdevices/unc/SERVER/SHARE, and a traced file call shows it; the shell
# refuses a share's path before it looks for the server there.
known=$WINEPREFIX/dosdevices/unc/known
mkdir -p -- "$known/share" || fb_die "cannot create $known"
printf 'on the share\n' >"$known/share/x.txt"
fbw_trace 60 cmd /c type '\\known\share\x.txt'
fb_expect_eq "type \\\\known\\share\\x.txt: exit status" "$FB_STATUS" 0
fbw_touched "$known" || fb_fail "the trace shows no call on $known"
fbw_trace 60 "$probe" reveal '\\unknown\share\x.txt'
fb_expect_eq "reveal \\\\unknown\\share\\x.txt: exit status" "$FB_STATUS" 1
grep -qFx -- "listview_probe: SHParseDisplayName 0x80070057" "$FB_STDERR" ||
  fb_fail "reveal of a share: $(cat -- "$FB_STDERR")"
! fbw_touched "$WINEPREFIX/dosdevices/unc/unknown" || fb_fail "the shell looked for the unknown server"

fb_log "test took $(fbw_seconds_since "$test_start") s"
fb_finish
