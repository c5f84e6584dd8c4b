#!/usr/bin/env bash
# --install and --uninstall with the real desktop tools, in throwaway homes:
#
# - the installed handler is what the desktop runs: gio open and xdg-open (in
#   its generic mode and as GNOME) start the launcher, which starts our
#   executable with the link, whose reveal reaches the recording file manager
#   on a private bus; the executable lives in a directory whose name holds a
#   blank and a single quote;
# - desktop-file-validate accepts the entry for homes whose path holds
#   characters that the Exec key must quote or escape, and gio open runs it;
# - --uninstall removes both files and nothing else, and leaves the MIME
#   default alone;
# - failures (an unwritable ~/.local, a file or a non-empty directory where
#   an item must go) give the platform's error and lose none of the user's
#   data; an existing launcher is replaced by a new file with the mode of a
#   new launcher, so one that lost its execute bit works again.
#
#   bash tests/integration/install_test.sh build/folderbeacon
#
# Exit status: 0 passed, 1 failed, 2 broken set-up, 77 skipped (a tool is
# missing and CI is not set).
set -u
exec </dev/null
umask 022

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
fb_setup "${1:?usage: install_test.sh PATH_TO_FOLDERBEACON}"
fbd_require_tools xdg-mime gio xdg-open desktop-file-validate gdbus dbus-send dbus-daemon
fbd_require_unprivileged
fbd_desktop_env
# As root, the user nobody must reach the copies of the executable and its
# homes.
chmod 755 "$FB_ROOT"

exe=$(fbd_copy_exe "my app's dir")
link='folderbeacon:///tmp/some%20file.txt'
reveal='{"method":"ShowItems","uris":["file:///tmp/some%20file.txt"],"startup":""}'
fb_start_bus
fb_start_file_manager
reveals=0

# Opens $link with CMD and expects one more reveal on the file manager.
# WHAT names the road in messages.
expect_reveal() {
  local what=$1
  shift
  fbd_run "$@"
  fbd_expect_status "$what" 0
  reveals=$((reveals + 1))
  if ! fbd_wait_for_lines "$FB_FM_RECORD" "$reveals"; then
    fb_fail "$what: the file manager was not asked to show the file"
    reveals=$(wc -l <"$FB_FM_RECORD")
    return
  fi
  fb_expect_eq "$what: request" "$(sed -n "${reveals}p" "$FB_FM_RECORD")" "$reveal"
}

launcher_of() { printf '%s\n' "$1/.local/bin/folderbeacon-handler"; }
entry_of() { printf '%s\n' "$1/.local/share/applications/folderbeacon.desktop"; }

# The desktop entry whose Exec argument is $1.
entry_text() {
  printf '[Desktop Entry]\nType=Application\nName=FolderBeacon\nExec=%s %%u\nNoDisplay=true\nTerminal=false\nStartupNotify=true\nMimeType=x-scheme-handler/folderbeacon;\n' "$1"
}

fb_log "install in the default home, open with every opener"
fbd_run "$exe" --install
fbd_expect_status "--install" 0
fbd_expect_output "$FB_STDOUT" $'Installed folderbeacon protocol handler.\n'
fbd_expect_output "$(launcher_of "$HOME")" "$(fbd_launcher_text "$exe")"$'\n'
# A home without reserved characters gives a bare Exec path.
fbd_expect_output "$(entry_of "$HOME")" "$(entry_text "$(launcher_of "$HOME")")"$'\n'
fb_expect_eq "launcher mode" "$(stat -c %a "$(launcher_of "$HOME")")" 755
fb_expect_eq "entry mode" "$(stat -c %a "$(entry_of "$HOME")")" 644
fb_expect_eq "registered default" "$(env PATH="$FBD_SYSTEM_PATH" xdg-mime query default x-scheme-handler/folderbeacon)" \
  folderbeacon.desktop
fbd_run desktop-file-validate "$(entry_of "$HOME")"
fbd_expect_status "desktop-file-validate" 0
fbd_expect_output "$FB_STDOUT" ""

expect_reveal "gio open" gio open "$link"
expect_reveal "xdg-open, unknown desktop" env DISPLAY=:fb-none xdg-open "$link"
expect_reveal "xdg-open, GNOME" env XDG_CURRENT_DESKTOP=GNOME xdg-open "$link"
# The launcher by hand, without the desktop: the link is its only argument.
expect_reveal "launcher" "$(launcher_of "$HOME")" "$link"

fb_log "a second install changes nothing"
before=$(fbd_snapshot "$HOME")
fbd_run "$exe" --install
fbd_expect_status "second --install" 0
fb_expect_eq "home after a second install" "$(fbd_snapshot "$HOME")" "$before"

fb_log "uninstall keeps the directories and the MIME default"
mkdir -p "$HOME/.local/bin/keep-dir" && echo "mine" >"$HOME/.local/bin/keep"
mimeapps=$(cat "$XDG_CONFIG_HOME/mimeapps.list")
# The desktop database (mimeinfo.cache) is rebuilt without the entry.
before=$(fbd_snapshot "$HOME" | grep -v -e 'folderbeacon-handler' -e 'folderbeacon.desktop' -e 'mimeinfo.cache')
fbd_run "$exe" --uninstall
fbd_expect_status "--uninstall" 0
fbd_expect_output "$FB_STDOUT" $'Uninstalled folderbeacon protocol handler.\n'
[ -e "$(launcher_of "$HOME")" ] && fb_fail "--uninstall left the launcher"
[ -e "$(entry_of "$HOME")" ] && fb_fail "--uninstall left the desktop entry"
fb_expect_eq "home after --uninstall" "$(fbd_snapshot "$HOME" | grep -v 'mimeinfo.cache')" "$before"
grep -q folderbeacon "$HOME/.local/share/applications/mimeinfo.cache" 2>/dev/null &&
  fb_fail "the desktop database still lists the handler after --uninstall"
fb_expect_eq "mimeapps.list after --uninstall" "$(cat "$XDG_CONFIG_HOME/mimeapps.list")" "$mimeapps"
# The default stays recorded; xdg-mime and gio no longer report it, as they
# skip a default whose desktop entry is gone.
grep -qx 'x-scheme-handler/folderbeacon=folderbeacon.desktop' "$XDG_CONFIG_HOME/mimeapps.list" ||
  fb_fail "mimeapps.list lost the default: $mimeapps"
fbd_run "$exe" --uninstall
fbd_expect_status "--uninstall with nothing installed" 0

fb_log "homes whose path the Exec key must quote or escape"
# check_home NAME EXEC_ARG OPENS: install in the home FB_ROOT/homes/NAME;
# the entry's Exec argument must be EXEC_ARG, and when OPENS is "yes",
# gio open must run it.
check_home() {
  local name=$1 want_arg=$2 opens=$3 home=$FB_ROOT/homes/$1
  fbd_use_home "$home"
  fbd_run "$exe" --install
  fbd_expect_status "--install, home $name" 0 || return
  fbd_expect_output "$(entry_of "$home")" "$(entry_text "$want_arg")"$'\n'
  fbd_run desktop-file-validate "$(entry_of "$home")"
  fbd_expect_status "desktop-file-validate, home $name" 0
  fbd_expect_output "$FB_STDOUT" ""
  if [ "$opens" = yes ]; then
    expect_reveal "gio open, home $name" gio open "$link"
  else
    # GLib 2.74 finds no handler: it checks the Exec program with "%%" still
    # doubled, while the single "%" form loses "%h" as a field code.
    fbd_run gio open "$link"
    fb_log "gio open, home $name: exit status $FB_STATUS: $(tr '\n' ' ' <"$FB_STDERR")"
  fi
}
root=$FB_ROOT/homes
mkdir -p "$root"
check_home 'blank home' "\"$root/blank home/.local/bin/folderbeacon-handler\"" yes
check_home "it's" "\"$root/it's/.local/bin/folderbeacon-handler\"" yes
check_home 'say "hi"' "\"$root/say \\\\\"hi\\\\\"/.local/bin/folderbeacon-handler\"" yes
check_home 'back\slash' "\"$root/back\\\\\\\\slash/.local/bin/folderbeacon-handler\"" yes
check_home 'cost$HOME' "\"$root/cost\\\\\$HOME/.local/bin/folderbeacon-handler\"" yes
check_home 'tick`date`' "\"$root/tick\\\\\`date\\\\\`/.local/bin/folderbeacon-handler\"" yes
check_home $'tab\there' "\"$root/tab\\there/.local/bin/folderbeacon-handler\"" yes
check_home $'line\nfeed' "\"$root/line\\nfeed/.local/bin/folderbeacon-handler\"" yes
check_home $'carriage\rreturn' "\"$root/carriage\\rreturn/.local/bin/folderbeacon-handler\"" yes
check_home 'fifty%home' "\"$root/fifty%%home/.local/bin/folderbeacon-handler\"" no

fb_log "executable paths that the launcher must never run as code"
fbd_use_home "$FB_ROOT/exe-paths"
mkdir -p "$HOME/.local/bin" && echo "mine" >"$HOME/.local/bin/other-tool"
# The marker line holds the path as it is: a line feed would start a line of
# its own in the script. Install refuses such a path and writes nothing.
pwned=$FB_ROOT/pwned
lf_exe=$(fbd_copy_exe $'lf\ntouch '"$pwned"' #')
before=$(fbd_snapshot "$HOME")
fbd_run "$lf_exe" --install
fbd_expect_status "--install from a path with a line feed" 1
fbd_expect_output "$FB_STDERR" \
  "install failed: executable path contains a line feed: \"${lf_exe//$'\n'/\\n}\""$'\n'
fb_expect_eq "home after the refusal" "$(fbd_snapshot "$HOME")" "$before"
[ -e "$(launcher_of "$HOME")" ] && fbd_run "$(launcher_of "$HOME")" "$link"
# Everything else in a path is safe in the single-quoted exec line.
odd_exe=$(fbd_copy_exe 'odd $(touch '"$pwned"') `touch '"$pwned"'`; touch '"$pwned"' #x')
fbd_run "$odd_exe" --install
fbd_expect_status "--install from a path with shell syntax" 0
fbd_expect_output "$(launcher_of "$HOME")" "$(fbd_launcher_text "$odd_exe")"$'\n'
expect_reveal "launcher of a path with shell syntax" "$(launcher_of "$HOME")" "$link"
[ -e "$pwned" ] && fb_fail "a launcher ran part of the executable path as a command"

fb_log "failures keep the user's data"
# run_failure NAME unprivileged|caller ERROR: each case gets a fresh home,
# made by the function named after it; "unprivileged" cases need file modes
# to hold (fbd_run_unprivileged).
run_failure() {
  local name=$1 as=$2 want_err=$3 home=$FB_ROOT/fail/$1
  fbd_use_home "$home"
  "setup_$name" "$home"
  [ "$as" = unprivileged ] && fbd_hand_over "$home"
  local before
  before=$(fbd_snapshot "$home")
  if [ "$as" = unprivileged ]; then fbd_run_unprivileged "$exe" --install; else fbd_run "$exe" --install; fi
  fbd_expect_status "--install, $name" 1
  fbd_expect_output "$FB_STDERR" "install failed: ${want_err//H/$home}"$'\n'
  fbd_expect_output "$FB_STDOUT" ""
  "verify_$name" "$home" "$before"
}

setup_unwritable_local() { mkdir -p "$1/.local" && echo "notes" >"$1/.local/notes" && chmod 555 "$1/.local"; }
verify_unwritable_local() { fb_expect_eq "home after the failure" "$(fbd_snapshot "$1")" "$2"; }
run_failure unwritable_local unprivileged "mkdir H/.local/share: permission denied"

setup_unwritable_launcher() {
  mkdir -p "$1/.local/bin" "$1/.local/share/applications" &&
    echo "my own launcher" >"$1/.local/bin/folderbeacon-handler" && chmod 444 "$1/.local/bin/folderbeacon-handler"
}
verify_unwritable_launcher() { fb_expect_eq "home after the failure" "$(fbd_snapshot "$1")" "$2"; }
run_failure unwritable_launcher unprivileged "open H/.local/bin/folderbeacon-handler: permission denied"

setup_file_for_share() { mkdir -p "$1/.local" && echo "precious" >"$1/.local/share"; }
verify_file_for_share() { fb_expect_eq "home after the failure" "$(fbd_snapshot "$1")" "$2"; }
run_failure file_for_share caller "mkdir H/.local/share: not a directory"

setup_file_for_bin() { mkdir -p "$1/.local" && echo "precious" >"$1/.local/bin"; }
verify_file_for_bin() {
  # Only the applications directory is new.
  fb_expect_eq "home after the failure" "$(fbd_snapshot "$1")" \
    "$(printf '%s\n' "$2" "d 755 ./.local/share" "d 755 ./.local/share/applications" | LC_ALL=C sort)"
}
run_failure file_for_bin caller "mkdir H/.local/bin: not a directory"

setup_dir_at_launcher() {
  mkdir -p "$1/.local/bin/folderbeacon-handler" "$1/.local/share/applications" &&
    echo "kept" >"$1/.local/bin/folderbeacon-handler/data" &&
    echo "old entry" >"$1/.local/share/applications/folderbeacon.desktop"
}
verify_dir_at_launcher() { fb_expect_eq "home after the failure" "$(fbd_snapshot "$1")" "$2"; }
run_failure dir_at_launcher caller "open H/.local/bin/folderbeacon-handler: is a directory"

fb_log "an existing launcher is replaced by an executable one"
fbd_use_home "$FB_ROOT/fail/mode"
mkdir -p "$HOME/.local/bin" && echo "old" >"$(launcher_of "$HOME")" && chmod 644 "$(launcher_of "$HOME")"
fbd_run "$exe" --install
fbd_expect_status "--install over a 0644 launcher" 0
fb_expect_eq "launcher mode" "$(stat -c %a "$(launcher_of "$HOME")")" 755
fbd_expect_output "$(launcher_of "$HOME")" "$(fbd_launcher_text "$exe")"$'\n'

fb_log "uninstall failures"
fbd_use_home "$FB_ROOT/fail/uninstall"
fbd_run "$exe" --install
fbd_expect_status "--install" 0
fbd_hand_over "$HOME"
chmod 555 "$HOME/.local/share/applications"
fbd_run_unprivileged "$exe" --uninstall
fbd_expect_status "--uninstall, unwritable applications directory" 1
fbd_expect_output "$FB_STDERR" \
  "uninstall failed: remove $(entry_of "$HOME"): permission denied"$'\n'
[ -e "$(launcher_of "$HOME")" ] && fb_fail "the launcher survived a failed removal of the desktop entry"
chmod 755 "$HOME/.local/share/applications"
rm -f "$(entry_of "$HOME")"
mkdir -p "$(entry_of "$HOME")" "$(launcher_of "$HOME")" && echo "kept" >"$(entry_of "$HOME")/data"
before=$(fbd_snapshot "$HOME" | grep -v 'folderbeacon-handler')
fbd_run "$exe" --uninstall
fbd_expect_status "--uninstall, non-empty directory at the entry" 1
fbd_expect_output "$FB_STDERR" "uninstall failed: remove $(entry_of "$HOME"): directory not empty"$'\n'
fb_expect_eq "home after the failure" "$(fbd_snapshot "$HOME")" "$before"

fb_finish
