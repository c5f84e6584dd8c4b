#!/usr/bin/env bash
# The real folderbeacon.exe and folderbeaconw.exe under wine, followed
# through the shell's road as a browser follows a link, in one throwaway
# prefix for every case:
#   - --install writes the per-user key that runs folderbeaconw.exe (its
#     values read back with reg.exe), and --check finds it and exits 0, from
#     a batch file too, which sees its lines and %errorlevel%; the per-user
#     command line, run as the shell runs it (CreateProcessW on the command
#     with %1 replaced), shows a link; folderbeaconw.exe given an option
#     says what it is for and exits 2;
#   - `wine start LINK` reaches folderbeaconw.exe through the machine-wide
#     key and shows the item selected and focused in Explorer (read back
#     from its list view), and no console window appears while it runs or
#     after (watched by the probe; a key that runs the console
#     folderbeacon.exe shows one, which proves the watch): a file whose name
#     holds a blank, "%", "#" and letters beyond ASCII; a folder; a missing
#     file, whose nearest existing folder is shown; a program and a batch
#     file, selected and never run;
#   - a share link through the same road: for a server this computer does
#     not use, no file call under the prefix's dosdevices/unc/SERVER (traced
#     with strace) and a message box that names the server; for a server in
#     the administrator's list, calls there (and then wine's shell refuses
#     the UNC path, in a box too);
#   - --uninstall removes the per-user key, and HKCU\Software\Classes is as it
#     was before --install; with the machine-wide key gone too, --check from
#     the batch file exits 1.
# The links are made by folderbeacon-link.exe. They are followed at a
# person's pace (fb_pace_link, at most one a second), so the program's limit
# on links that arrive faster (its state in the prefix's
# %LOCALAPPDATA%\FolderBeacon) holds none back.
#
# The program run from a command prompt on share links (its error on
# standard error, no box), and folderbeacon-link.exe on a UNC path, are
# traced by unc_untouched_test.sh.
#
#   bash tests/windows/links_test.sh build-windows/folderbeacon.exe build-windows/folderbeacon-link.exe \
#     build-windows/folderbeaconw.exe
# with FB_WINDOWS_PROBE and FB_WINDOWS_MARKER set to the built listview_probe.exe
# and run_marker.exe (ctest sets them).
set -uo pipefail
# shellcheck source=tests/windows/wine_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_lib.sh"
fbw_setup "$1"
link_exe=${2:-}
handler_exe=${3:-}
probe=${FB_WINDOWS_PROBE:-}
marker=${FB_WINDOWS_MARKER:-}
for tool in "$link_exe" "$handler_exe" "$probe" "$marker"; do
  [ -f "$tool" ] ||
    fb_die "no such file: '$tool' (usage: links_test.sh FOLDERBEACON_EXE FOLDERBEACON_LINK_EXE FOLDERBEACONW_EXE)"
done
test_start=$EPOCHREALTIME
FB_LAST_LINK_AT=""

files=$FB_ROOT/files
# Each folder shown has a name of its own: the probe tells windows apart by
# the folder's display name.
text_dir="Q3 100% #1 ü"
text_name="Bericht 50% #2 – Größe 日本.txt"
mkdir -p -- "$files/$text_dir" "$files/Projects/Q3 folder" "$files/Archive/old" "$files/programs" \
  "$files/Per user" || fb_die "cannot create the files"
printf 'report\n' >"$files/$text_dir/$text_name"
printf 'by the per-user command\n' >"$files/Per user/notes.txt"
# The program and the batch file leave NAME.ran beside themselves if anything
# runs them (reveal_probe_test shows that they do when run).
fbw_plant_programs "$files/programs" "$marker"

fbw_start

# Installed where a user would unpack it: the command holds a blank.
fbw_unpack "$FB_EXE" "$handler_exe" "${link_exe%/*}/folderbeacon-linkw.exe"
install_dir=$FBW_INSTALL_DIR
exe=$install_dir/folderbeacon.exe
handler=$install_dir/folderbeaconw.exe
fbw_run 60 winepath -w "$exe"
exe_windows=$(tr -d '\r\n' <"$FB_STDOUT")
[ -n "$exe_windows" ] || fb_die "winepath -w $exe: nothing"
handler_windows=${exe_windows%.exe}w.exe
command_want="\"$handler_windows\" \"%1\""
# The command of an earlier install, which ran the console program.
command_console="\"$exe_windows\" \"%1\""
user_key='HKCU\Software\Classes\folderbeacon'

# A new wine prefix has no HKCU\Software\Classes, which Windows always has:
# it is made first, so that what --install and --uninstall leave there is
# all that the exports before and after differ by. reg.exe exports UTF-16;
# compared as they are.
fbw_run 60 reg add 'HKCU\Software\Classes' /f
fb_expect_eq "reg add HKCU\Software\Classes: exit status" "$FB_STATUS" 0
fbw_run 60 reg export 'HKCU\Software\Classes' "$(fbw_path "$FB_LOG/classes-before.reg")" /y
fb_expect_eq "reg export before --install: exit status" "$FB_STATUS" 0

# --- install and check
fbw_run 60 "$exe" --install
fb_expect_eq "--install: exit status" "$FB_STATUS" 0 || cat -- "$FB_STDOUT" "$FB_STDERR" >&2
for case in "/ve||URL:FolderBeacon" "/v|URL Protocol|"; do
  IFS='|' read -r option name want <<<"$case"
  if [ "$option" = /ve ]; then fbw_reg_value "$user_key" /ve; else fbw_reg_value "$user_key" /v "$name"; fi ||
    fb_fail "$user_key: no value ${name:-(Default)}: $(cat -- "$FB_STDOUT" "$FB_STDERR")"
  fb_expect_eq "$user_key ${name:-(Default)}" "$REG_VALUE" "$want"
done
fbw_reg_value "$user_key\\shell\\open\\command" /ve || fb_fail "no per-user command: $(cat -- "$FB_STDERR")"
fb_expect_eq "per-user command" "$REG_VALUE" "$command_want"
user_command=$REG_VALUE

fbw_run 60 "$exe" --check
fb_expect_eq "--check: exit status" "$FB_STATUS" 0 || cat -- "$FB_STDOUT" "$FB_STDERR" >&2
cp -- "$FB_STDOUT" "$FB_LOG/check.out"
for want in "Handler target: $handler_windows" "Matches current executable: yes" \
  "- per-user key $user_key: runs $command_want"; do
  tr -d '\r' <"$FB_LOG/check.out" | grep -qF -- "$want" ||
    fb_fail "--check: no line with '$want' in: $(cat -- "$FB_LOG/check.out")"
done

# check_from_batch WANT_STATUS: --check run by a batch file through cmd, as
# a script would: its lines and its status reach the batch file.
batch=$FB_ROOT/check.bat
printf '@echo off\r\n"%s" --check\r\necho check exited with %%errorlevel%%\r\n' "$exe_windows" >"$batch"
check_from_batch() {
  # cmd's own status is the batch file's last errorlevel: the line says it.
  fbw_run 60 cmd /c "$(fbw_path "$batch")"
  tr -d '\r' <"$FB_STDOUT" >"$FB_LOG/batch-$1.out"
  for want in "Matches current executable:" "check exited with $1"; do
    grep -qF -- "$want" "$FB_LOG/batch-$1.out" ||
      fb_fail "check.bat: no line with '$want' in: $(cat -- "$FB_LOG/batch-$1.out")"
  done
}
check_from_batch 0

# folderbeaconw.exe follows links and nothing else; run from the Linux side
# its error output is a file, so it writes there and shows no box.
fbw_run 60 "$handler" --install
fb_expect_eq "folderbeaconw.exe --install: exit status" "$FB_STATUS" 2
grep -qF -- "folderbeacon.exe --install, --uninstall or --check" "$FB_STDERR" ||
  fb_fail "folderbeaconw.exe --install does not point to folderbeacon.exe: $(cat -- "$FB_STDERR")"

# make_link PATH: the link folderbeacon-link.exe makes for a Linux path, in LINK.
make_link() {
  fbw_run 60 "$link_exe" "$(fbw_path "$1")"
  LINK=$(tr -d '\r' <"$FB_STDOUT" | head -n 1)
  fb_expect_eq "folderbeacon-link.exe $1: exit status" "$FB_STATUS" 0 || cat -- "$FB_STDERR" >&2
  [[ $LINK == folderbeacon:* ]] || fb_fail "folderbeacon-link.exe $1 made no link: $LINK"
}

# shown WHAT FOLDER ITEM: waits until an explorer window of FOLDER shows ITEM
# selected alone and focused.
shown() {
  fbw_run 60 "$probe" wait 30 "$3" "$2"
  fb_expect_eq "$1: $3 selected in $2" "$FB_STATUS" 0 || cat -- "$FB_STDOUT" "$FB_STDERR" >&2
}

# The per-user command, run as the shell runs it: %1 replaced by the link,
# the whole line given to CreateProcessW.
make_link "$files/Per user/notes.txt"
line=${user_command//%1/$LINK}
fb_pace_link
fbw_run 60 "$probe" spawn 30 "$line"
fb_expect_eq "per-user command line: exit status" "$FB_STATUS" 0 || cat -- "$FB_STDOUT" "$FB_STDERR" >&2
shown "per-user command line" "Per user" notes.txt

# --- the shell road
# Wine 8's ShellExecute reads the classes of HKLM\Software\Classes alone (on
# Windows a user's own classes come first), so the same key is written there,
# as an administrator deploys it for every user of a machine.
machine_key='HKLM\Software\Classes\folderbeacon'
# machine_command COMMAND: the machine-wide key, running COMMAND.
machine_command() {
  local args argv
  for args in "$machine_key|/ve|/d|URL:FolderBeacon" "$machine_key|/v|URL Protocol|/d|" \
    "$machine_key\\shell\\open\\command|/ve|/d|$1"; do
    IFS='|' read -r -a argv <<<"$args"
    [[ $args == *'|' ]] && argv+=("")
    fbw_run 60 reg add "${argv[@]}" /f
    fb_expect_eq "reg add ${argv[*]}: exit status" "$FB_STATUS" 0 || cat -- "$FB_STDERR" >&2
  done
  fbw_reg_value "$machine_key\\shell\\open\\command" /ve
  fb_expect_eq "machine-wide command" "$REG_VALUE" "$1"
}

# The watch sees a console window where there is one: a key that runs the
# console program, as an earlier install wrote it.
machine_command "$command_console"
make_link "$files/Per user/notes.txt"
fbw_run 60 "$probe" close 30
fbw_watch_consoles "$probe" console
fb_pace_link
start=$EPOCHREALTIME
fbw_run 60 start /wait "$LINK"
fb_expect_eq "the console program: start /wait $LINK: exit status" "$FB_STATUS" 0
shown "the console program: start $LINK" "Per user" notes.txt
console_seconds=$(fbw_seconds_since "$start")
fbw_unwatch_consoles
[ -n "$CONSOLES" ] || fb_fail "the probe saw no console window of the console program: $(cat -- "$FBW_WATCH_OUT")"
fb_log "the console program, followed and read back in $console_seconds s, showed console windows: $CONSOLES"

machine_command "$command_want"
fbw_watch_consoles "$probe" handler

# PATH|FOLDER SHOWN|ITEM SELECTED
cases=(
  "$files/$text_dir/$text_name|$text_dir|$text_name"
  "$files/Projects/Q3 folder|Projects|Q3 folder"
  "$files/Archive/old/missing.txt|Archive|old"
  "$files/programs/setup.exe|programs|setup.exe"
  "$files/programs/install.bat|programs|install.bat"
)
timings=()
for case in "${cases[@]}"; do
  IFS='|' read -r path folder item <<<"$case"
  make_link "$path"
  fb_log "start $LINK"
  fb_pace_link
  start=$EPOCHREALTIME
  # Waiting for the program, so that the watch covers the whole of its run.
  fbw_run 60 start /wait "$LINK"
  fb_expect_eq "start /wait $LINK: exit status" "$FB_STATUS" 0 || cat -- "$FB_STDOUT" "$FB_STDERR" >&2
  shown "start $LINK" "$folder" "$item"
  timings+=("$item $(fbw_seconds_since "$start") s")
done
fb_log "followed and read back in: $(IFS=,; printf '%s' "${timings[*]}")"
fbw_unwatch_consoles
[ -z "$CONSOLES" ] || fb_fail "links followed through folderbeaconw.exe showed console windows: $CONSOLES"

# Nothing ran.
fbw_expect_none_ran "$probe" "$files/programs" "following the link to"

# --- shares, through the same road. The handler that the shell starts has
# no console to write to, so it tells its error in a message box: the probe
# reads the box and presses OK, while `wine start /wait` runs under strace.
# Wine reaches \\SERVER\SHARE\... through dosdevices/unc/SERVER/SHARE, so a
# traced call naming that folder is a file call on the share. A server that
# is not known is never touched, and the box names it; one in the
# administrator's list is tried (and then refused by wine's shell, which
# shows no UNC path: another box).
unc=$WINEPREFIX/dosdevices/unc
known=fbknown$$ unknown=fbunknown$$
for server in "$known" "$unknown"; do
  mkdir -p -- "$unc/$server/share" || fb_die "cannot create $unc/$server"
  printf 'on the share\n' >"$unc/$server/share/x.txt"
done
fbw_run 60 reg add 'HKLM\SOFTWARE\Policies\FolderBeacon\Servers' /v 1 /d "$known" /f
fb_expect_eq "reg add the administrator's list: exit status" "$FB_STATUS" 0
# SERVER|A TEXT OF THE BOX|TOUCHED (yes or no)
share_cases=(
  "$unknown|the server \"$unknown\"|no"
  "$known|SHParseDisplayName|yes"
)
for case in "${share_cases[@]}"; do
  IFS='|' read -r server text touched <<<"$case"
  share_link=folderbeacon://$server/share/x.txt
  trace=$FB_LOG/trace-$server
  fb_pace_link
  start=$EPOCHREALTIME
  timeout --kill-after=5 60 strace -f -qq -e trace=%file,getdents64 -o "$trace" \
    wine64 start /wait "$share_link" </dev/null >"$FB_LOG/start-$server.out" 2>&1 &
  start_pid=$!
  fbw_run 60 "$probe" box 30
  fb_expect_eq "$share_link: a message box" "$FB_STATUS" 0 || cat -- "$FB_STDERR" >&2
  cp -- "$FB_STDOUT" "$FB_LOG/box-$server"
  fb_log "$share_link: $(tr '\n\t' '  ' <"$FB_LOG/box-$server")"
  grep -qF -- "$text" "$FB_LOG/box-$server" ||
    fb_fail "$share_link: the box does not say '$text': $(cat -- "$FB_LOG/box-$server")"
  # start /wait passes on the program's own status: 1, the link not shown.
  wait "$start_pid"
  fb_expect_eq "start /wait $share_link: exit status" "$?" 1
  fb_log "$share_link: followed, traced and its box closed in $(fbw_seconds_since "$start") s"
  FBW_TRACE=$trace
  if fbw_touched "$unc/$server"; then got=yes; else got=no; fi
  fb_expect_eq "$share_link: a file call under $unc/$server" "$got" "$touched"
done
grep -qF -- "$unc" "$FB_LOG/trace-$unknown" && fb_fail "a call under $unc for the unknown server: $(grep -F -- "$unc" "$FB_LOG/trace-$unknown" | head -3)"

# --- what is shown with a message box: a file whose path is too long for
# wine's shell (its deepest folder that the shell takes is shown, selected in
# its own folder), a hidden file (wine hides a name starting with "."), and
# a drive root, which wine's shell does not show (S_FALSE, and no window).
long_a=$(printf 'a%.0s' {1..100})
long_b=$(printf 'b%.0s' {1..200})
mkdir -p -- "$files/Long/$long_a/$long_b" "$files/Hiding" || fb_die "cannot create the long and hidden folders"
printf 'far down\n' >"$files/Long/$long_a/$long_b/report.txt"
printf 'hidden\n' >"$files/Hiding/.secret.txt"
# PATH OR LINK|A TEXT OF THE BOX|FOLDER SHOWN|ITEM SELECTED (none: not read)|EXIT STATUS
box_cases=(
  "$files/Long/$long_a/$long_b/report.txt|is not selected: the shell takes no path of|Long|$long_a|1"
  "$files/Hiding/.secret.txt|is hidden: Explorer selects it only while it shows hidden items|Hiding|none|0"
  "folderbeacon:///C:/|Explorer did not show the drive C:\\: the shell answered S_FALSE|none|none|1"
)
for case in "${box_cases[@]}"; do
  IFS='|' read -r path text folder item status <<<"$case"
  if [[ $path == folderbeacon:* ]]; then LINK=$path; else make_link "$path"; fi
  fb_pace_link
  timeout --kill-after=5 60 wine64 start /wait "$LINK" </dev/null >"$FB_LOG/start-box.out" 2>&1 &
  start_pid=$!
  fbw_run 60 "$probe" box 30
  fb_expect_eq "$LINK: a message box" "$FB_STATUS" 0 || cat -- "$FB_STDERR" >&2
  fb_log "$LINK: $(tr '\n\t' '  ' <"$FB_STDOUT")"
  grep -qF -- "$text" "$FB_STDOUT" || fb_fail "$LINK: the box does not say '$text': $(cat -- "$FB_STDOUT")"
  wait "$start_pid"
  fb_expect_eq "start /wait $LINK: exit status" "$?" "$status"
  [ "$item" = none ] || shown "start $LINK" "$folder" "$item"
done

# --- uninstall: the key is gone, and the classes are as before.
fbw_run 60 "$exe" --uninstall
fb_expect_eq "--uninstall: exit status" "$FB_STATUS" 0 || cat -- "$FB_STDOUT" "$FB_STDERR" >&2
fbw_run 60 reg query "$user_key"
fb_expect_eq "reg query $user_key after --uninstall: exit status" "$FB_STATUS" 1
fbw_run 60 reg export 'HKCU\Software\Classes' "$(fbw_path "$FB_LOG/classes-after.reg")" /y
fb_expect_eq "reg export after --uninstall: exit status" "$FB_STATUS" 0
cmp -s -- "$FB_LOG/classes-before.reg" "$FB_LOG/classes-after.reg" ||
  fb_fail "HKCU\\Software\\Classes differs after --uninstall: $(diff <(iconv -f UTF-16 -t UTF-8 "$FB_LOG/classes-before.reg") <(iconv -f UTF-16 -t UTF-8 "$FB_LOG/classes-after.reg"))"
# With neither key, links reach no FolderBeacon: the batch file sees 1.
fbw_run 60 reg delete "$machine_key" /f
fb_expect_eq "reg delete $machine_key: exit status" "$FB_STATUS" 0
check_from_batch 1

# --- another handler's key: --install leaves it and names its program as
# Windows writes the path, with single backslashes.
other='"C:\Program Files\Other\other.exe" "%1"'
fbw_run 60 reg add "$user_key\\shell\\open\\command" /ve /d "$other" /f
fb_expect_eq "reg add another handler: exit status" "$FB_STATUS" 0 || cat -- "$FB_STDERR" >&2
fbw_run 60 "$exe" --install
fb_expect_eq "--install beside another handler: exit status" "$FB_STATUS" 1
grep -qF -- 'runs "C:\Program Files\Other\other.exe"' "$FB_STDERR" ||
  fb_fail "--install beside another handler: no runs \"C:\Program Files\Other\other.exe\" in: $(cat -- "$FB_STDERR")"
fbw_reg_value "$user_key\\shell\\open\\command" /ve
fb_expect_eq "another handler's command after --install" "$REG_VALUE" "$other"
fbw_run 60 reg delete "$user_key" /f
fb_expect_eq "reg delete another handler: exit status" "$FB_STATUS" 0

fb_log "test took $(fbw_seconds_since "$test_start") s (prefix ${FBW_INIT_SECONDS} s, session ${FBW_SESSION_SECONDS} s)"
fb_finish
