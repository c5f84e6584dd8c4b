#!/usr/bin/env bash
# Explorer's "Copy FolderBeacon link" under wine, in a throwaway prefix:
#   - --install writes the verb for files, folders, folder backgrounds and
#     drives (read back with reg.exe), running folderbeacon-linkw.exe, and
#     --check says it is there;
#   - the verb's command, run as Explorer runs it (CreateProcessW from a
#     process with no console, %1 replaced, one program per selected item,
#     all started at once; listview_probe launch), for one file and for three
#     files at once: the clipboard holds each link as text (one a line) and
#     as HTML Format (an <a> per item, found where the header's fragment
#     offsets point), and no console window appears. A console program
#     started the same way does show one, which proves the probe sees it;
#   - a failure (a missing file under --strict) is told in a message box;
#   - --uninstall takes the verb back.
# A GUI program (notepad) started with setsid keeps wine's desktop process
# up, so that the clipboard outlives the program that wrote it.
#
#   bash tests/windows/copy_verb_test.sh build-windows/folderbeacon.exe build-windows/folderbeacon-link.exe
# with FB_WINDOWS_PROBE set to the built listview_probe.exe (ctest sets it);
# folderbeacon-linkw.exe is taken from beside folderbeacon-link.exe, and
# folderbeaconw.exe, which --install needs too, from beside folderbeacon.exe.
set -uo pipefail
# shellcheck source=tests/windows/wine_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_lib.sh"
fbw_setup "$1"
link_exe=${2:-}
linkw_exe=${link_exe%/*}/folderbeacon-linkw.exe
handler_exe=${FB_EXE%/*}/folderbeaconw.exe
probe=${FB_WINDOWS_PROBE:-}
for tool in "$link_exe" "$linkw_exe" "$handler_exe" "$probe"; do
  [ -f "$tool" ] || fb_die "no such file: '$tool' (usage: copy_verb_test.sh FOLDERBEACON_EXE FOLDERBEACON_LINK_EXE)"
done

files=$FB_ROOT/files
names=("Bericht 50% #2 – Größe.txt" "a & b.txt" "it's (here).txt" "plain.txt")
mkdir -p -- "$files" || fb_die "cannot create $files"
for name in "${names[@]}"; do printf 'x\n' >"$files/$name"; done

fbw_start

fbw_unpack "$FB_EXE" "$handler_exe" "$linkw_exe"
install_dir=$FBW_INSTALL_DIR
exe=$install_dir/folderbeacon.exe
fbw_run 60 winepath -w "$install_dir/folderbeacon-linkw.exe"
linkw_windows=$(tr -d '\r\n' <"$FB_STDOUT")
[ -n "$linkw_windows" ] || fb_die "winepath -w: nothing"

# --- install: the verb's keys, and --check.
fbw_run 60 "$exe" --install
fb_expect_eq "--install: exit status" "$FB_STATUS" 0 || cat -- "$FB_STDOUT" "$FB_STDERR" >&2
verb='shell\FolderBeacon.CopyLink'
# CLASS|ITEM the command passes
for case in '*|%1' 'Directory|%1' 'Directory\Background|%V' 'Drive|%1'; do
  IFS='|' read -r class item <<<"$case"
  fbw_run 60 reg query "HKCU\\Software\\Classes\\$class\\$verb\\command" /ve
  got=$(tr -d '\r' <"$FB_STDOUT" | awk -F'    ' '$3 == "REG_SZ" { sub(/^    [^ ].*    REG_SZ    /, ""); print; exit }')
  fb_expect_eq "the verb's command for $class" "$got" "\"$linkw_windows\" --copy \"$item\""
  fbw_run 60 reg query "HKCU\\Software\\Classes\\$class\\$verb" /ve
  grep -qF "Copy FolderBeacon link" "$FB_STDOUT" || fb_fail "the verb for $class is not titled: $(cat -- "$FB_STDOUT")"
done
fbw_run 60 "$exe" --check
tr -d '\r' <"$FB_STDOUT" | grep -qxF "  Copy FolderBeacon link: yes" ||
  fb_fail "--check does not say the verb is there: $(cat -- "$FB_STDOUT")"

# --- wine's desktop kept up by a GUI program of its own session.
setsid wine64 notepad.exe </dev/null >"$FB_LOG/notepad.log" 2>&1 &
fb_track_pid $!
fbw_run 60 "$probe" window 30 Notepad
fb_expect_eq "notepad's window" "$FB_STATUS" 0 || fb_die "no notepad window: $(cat -- "$FB_STDERR")"

# The links and HTML links folderbeacon-link.exe makes for the files, by name.
declare -A link_of html_of
for name in "${names[@]}"; do
  fbw_run 60 "$link_exe" "$(fbw_path "$files/$name")"
  link_of[$name]=$(tr -d '\r\n' <"$FB_STDOUT")
  fbw_run 60 "$link_exe" --html "$(fbw_path "$files/$name")"
  html_of[$name]=$(tr -d '\r\n' <"$FB_STDOUT")
  [ -n "${link_of[$name]}" ] && [ -n "${html_of[$name]}" ] || fb_die "no link for $name"
done

# copied WHAT NAME...: the verb run at once for each NAME; then the
# clipboard holds exactly their links as text and their <a>s as the
# fragment of HTML Format (in the order they arrived), and no console
# window appeared.
copied() {
  local what=$1 name
  shift
  local commands=() want_text=() want_fragment=()
  for name in "$@"; do
    # The files' command with %1 replaced, as Explorer does.
    commands+=("\"$linkw_windows\" --copy \"$(fbw_path "$files/$name")\"")
    want_text+=("${link_of[$name]}")
    want_fragment+=("${html_of[$name]}")
  done
  fbw_run 60 "$probe" empty 10
  fb_expect_eq "$what: clipboard emptied" "$FB_STATUS" 0
  fbw_run 90 "$probe" launch 60 "${commands[@]}"
  fb_expect_eq "$what: exit status" "$FB_STATUS" 0 || cat -- "$FB_STDERR" >&2
  fb_expect_eq "$what: console windows" "$(grep '^console' "$FB_STDOUT")" ""
  fbw_run 60 "$probe" clipboard 10
  fb_expect_eq "$what: clipboard read" "$FB_STATUS" 0 || cat -- "$FB_STDERR" >&2
  cp -- "$FB_STDOUT" "$FB_LOG/clipboard-$#"
  fb_expect_eq "$what: text" "$(sed -n 's/^text\t//p' "$FB_STDOUT" | sort)" \
    "$(printf '%s\n' "${want_text[@]}" | sort)"
  fb_expect_eq "$what: HTML Format's fragment" "$(sed -n 's/^fragment\t//p' "$FB_STDOUT" | sed 's/<br>$//' | sort)" \
    "$(printf '%s\n' "${want_fragment[@]}" | sort)"
  # Text and HTML in the same order (a link holds nothing HTML escapes).
  fb_expect_eq "$what: the same order" "$(sed -n 's/^fragment\t<a href="\([^"]*\)".*/\1/p' "$FB_STDOUT")" \
    "$(sed -n 's/^text\t//p' "$FB_STDOUT")"
  grep -q '^html	Version:0.9$' "$FB_STDOUT" || fb_fail "$what: no CF_HTML header: $(cat -- "$FB_STDOUT")"
}

copied "one file" "${names[0]}"
copied "three files at once" "${names[1]}" "${names[2]}" "${names[3]}"

# --- a failure is told in a message box: a missing file under --strict.
missing=$(fbw_path "$files/gone.txt")
timeout --kill-after=5 90 wine64 "$probe" launch 60 "\"$linkw_windows\" --copy --strict \"$missing\"" \
  </dev/null >"$FB_LOG/launch-missing.out" 2>&1 &
launch_pid=$!
fbw_run 60 "$probe" box 30
fb_expect_eq "a missing file: a message box" "$FB_STATUS" 0 || cat -- "$FB_STDERR" >&2
grep -qF "cannot link" "$FB_STDOUT" || fb_fail "the box does not say 'cannot link': $(cat -- "$FB_STDOUT")"
wait "$launch_pid"
fb_expect_eq "a missing file: exit status" "$?" 1

# --- the control: the console program, started the same way, shows a
# console window.
fbw_run 90 "$probe" launch 60 "\"$(fbw_path "$link_exe")\" --copy \"$(fbw_path "$files/${names[3]}")\""
grep -q '^console' "$FB_STDOUT" || fb_fail "the probe saw no console window of folderbeacon-link.exe: $(cat -- "$FB_STDOUT" "$FB_STDERR")"

# --- uninstall: the verb is gone.
fbw_run 60 "$exe" --uninstall
fb_expect_eq "--uninstall: exit status" "$FB_STATUS" 0 || cat -- "$FB_STDOUT" "$FB_STDERR" >&2
for class in '*' 'Directory' 'Directory\Background' 'Drive'; do
  fbw_run 60 reg query "HKCU\\Software\\Classes\\$class\\$verb"
  fb_expect_eq "reg query the verb for $class after --uninstall: exit status" "$FB_STATUS" 1
done
fb_finish
