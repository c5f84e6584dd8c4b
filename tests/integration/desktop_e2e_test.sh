#!/usr/bin/env bash
# A followed link on a real desktop, end to end, through the real openers
# that applications use (gio open as GLib apps and Firefox do, xdg-open as
# Chromium and Electron apps do), on an X server (Xvfb) and a private session
# bus. The built executable is installed as the handler in a throwaway HOME;
# a link to a file whose name holds a blank, a comma and a non-ASCII letter
# must end in a ShowItems call for exactly that file, received by the
# recording stand-in for the file manager (filemanagers_test.sh proves that
# the real file managers then show it selected). Then the fallback road: without a
# FileManager1 service the containing folder is opened through xdg-open and
# the desktop's inode/directory handler (here a recording stand-in). Last,
# --uninstall.
#
#   bash tests/integration/desktop_e2e_test.sh build/folderbeacon
#
# Exit status: 0 passed, 1 failed, 2 broken set-up, 77 skipped (a desktop
# tool is missing and CI is not set).
# shellcheck disable=SC2317  # the predicates below run through fb_wait_until
set -u
exec </dev/null

# shellcheck source=tests/integration/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# shellcheck source=tests/integration/desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
fb_setup "${1:?usage: desktop_e2e_test.sh PATH_TO_FOLDERBEACON}"
fbd_require_tools Xvfb dbus-daemon gdbus dbus-send gio xdg-open xdg-mime timeout python3
started=$SECONDS
log=$FB_LOG/desktop.log
: >"$log"

# Nothing of the caller's desktop: the X server, the bus and the desktop
# files are the test's own.
fbd_desktop_env
unset KDE_SESSION_VERSION MATE_DESKTOP_SESSION_ID
# xdg-open, when it finds no handler for a link, tries the browsers it knows;
# here that ends at once instead.
export BROWSER=false
mkdir -p "$XDG_DATA_HOME/applications"

# What the desktop did when something went wrong.
diagnose() {
  {
    echo "  desktop tools (last lines):"
    tail -n 15 "$log" | sed 's/^/    /'
    echo "  asked of the file manager (last lines):"
    tail -n 5 "$FB_FM_RECORD" 2>/dev/null | sed 's/^/    /'
  } >&2
}
die() { diagnose; fb_die "$*"; }

fb_start_x

# Private session bus without service directories: nothing is started
# behind the test's back, and FileManager1 has an owner only while the
# stand-in runs.
fb_start_bus

file_manager_on_bus() {
  [ "$(timeout 5 gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.FileManager1 2>>"$log")" = "(true,)" ]
}
file_manager_off_bus() { ! file_manager_on_bus; }

# shellcheck disable=SC2119  # no options: it answers every call
fb_start_file_manager
fb_log "desktop up: Xvfb on $DISPLAY, the stand-in owns org.freedesktop.FileManager1 ($((SECONDS - started)) s)"

# use_home DIR: HOME and its XDG folders for what follows.
use_home() {
  export HOME=$1
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications" "$XDG_CACHE_HOME" || fb_die "cannot create $HOME"
  desktop_entry=$XDG_DATA_HOME/applications/folderbeacon.desktop
  launcher=$HOME/.local/bin/folderbeacon-handler
  docs=$HOME/Documents
}

# install: --install into the current HOME.
install() {
  local out
  out=$(timeout 30 "$app" --install 2>&1)
  fb_expect_eq "--install in $HOME: exit status" "$?" 0 || printf '%s\n' "$out" >&2
  if [ ! -f "$desktop_entry" ] || [ ! -x "$launcher" ]; then die "--install wrote no desktop entry and launcher"; fi
  fb_log "installed in $HOME: $(grep '^Exec=' "$desktop_entry")"
}

# check_installed: --check reports the handler installed, for this
# executable, with the MIME default folderbeacon.desktop. xdg-mime before
# 1.2 answers nothing for a default whose Exec program stands in double
# quotes (it looks the quoted word up as a command); then --check can show
# no MIME note, and must show none.
check_installed() {
  local out status mime_ok
  out=$(timeout 30 "$app" --check 2>&1)
  status=$?
  if grep -q '^Exec="' "$desktop_entry" &&
    [ -z "$(timeout 20 xdg-mime query default x-scheme-handler/folderbeacon 2>>"$log")" ]; then
    mime_ok="no MIME note, as xdg-mime cannot see a default with a quoted Exec program"
    grep -qF '    - Desktop MIME default: ' <<<"$out" && mime_ok=""
  else
    mime_ok="MIME default folderbeacon.desktop"
    grep -qxF '    - Desktop MIME default: folderbeacon.desktop' <<<"$out" || mime_ok=""
  fi
  if [ "$status" = 0 ] && [ -n "$mime_ok" ] && grep -qxF '  Installed: yes' <<<"$out" &&
    grep -qxF '  Matches current executable: yes' <<<"$out"; then
    fb_log "ok --check: installed, matches this executable, $mime_ok"
  else
    fb_fail "--check in $HOME: exit status $status"
    printf '%s\n' "$out" | sed 's/^/    /' >&2
  fi
}

# uninstall: --uninstall, after which --check reports nothing installed.
uninstall() {
  local out status
  out=$(timeout 30 "$app" --uninstall 2>&1)
  fb_expect_eq "--uninstall in $HOME: exit status" "$?" 0 || printf '%s\n' "$out" >&2
  if [ -e "$desktop_entry" ] || [ -e "$launcher" ]; then fb_fail "--uninstall left its files in $HOME"; fi
  out=$(timeout 30 "$app" --check 2>&1)
  status=$?
  if [ "$status" = 1 ] && grep -qxF '  Installed: no' <<<"$out"; then
    fb_log "ok --uninstall, then --check: not installed, exit status 1"
  else
    fb_fail "--check after --uninstall in $HOME: exit status $status"
    printf '%s\n' "$out" | sed 's/^/    /' >&2
  fi
}

# The executable, from a folder whose name holds a blank.
app_dir="$FB_ROOT/Folder Beacon"
if ! { mkdir -p "$app_dir" && cp "$FB_EXE" "$app_dir/folderbeacon"; }; then fb_die "cannot copy the executable"; fi
app="$app_dir/folderbeacon"
use_home "$HOME"
install

# shown_paths: the paths of every item the file manager was asked to show
# so far, one a line, as bytes.
shown_paths() {
  python3 -c '
import json, sys, urllib.parse
for line in open(sys.argv[1], encoding="ascii"):
    for uri in json.loads(line)["uris"]:
        sys.stdout.buffer.write(urllib.parse.unquote_to_bytes(uri.removeprefix("file://")) + b"\n")
' "$FB_FM_RECORD"
}
shown() { [ "$(shown_paths | tail -n 1)" = "$1" ]; }

# xdg_open_runs_quoted_exec: whether xdg-open, with no desktop named, starts
# a desktop entry whose Exec program stands in double quotes (the generic
# opener of xdg-utils before 1.2 does not). Tried with an entry of its own
# for a scheme of its own, off the road of the link.
xdg_open_runs_quoted_exec() {
  local probe=$FB_ROOT/probe
  mkdir -p "$probe"
  # shellcheck disable=SC2016  # "$1" belongs to the probe's script
  printf '#!/bin/sh\nprintf %%s "$1" >"%s/ran"\n' "$probe" >"$probe/handler"
  chmod +x "$probe/handler"
  printf '[Desktop Entry]\nType=Application\nName=Probe\nExec="%s" %%u\nNoDisplay=true\nMimeType=x-scheme-handler/e2eprobe;\n' \
    "$probe/handler" >"$XDG_DATA_HOME/applications/e2eprobe.desktop"
  timeout 20 xdg-mime default e2eprobe.desktop x-scheme-handler/e2eprobe >>"$log" 2>&1
  timeout 20 xdg-open e2eprobe:x >>"$log" 2>&1
  [ "$(cat "$probe/ran" 2>/dev/null)" = e2eprobe:x ]
}

name="Q3 report, Zürich.txt"
# Neighbours in every folder, so that a selection means the right file.
others=("Q1 report.txt" "Q2 report.txt" "Q4 report.txt")

# make_folder DIR: DIR with the target file and its neighbours.
make_folder() {
  local f
  mkdir -p "$1" || fb_die "cannot create $1"
  for f in "$name" "${others[@]}"; do
    : >"$1/$f" || fb_die "cannot create $1/$f"
  done
}

# reveal ROAD FOLDER LINK_FORM SCREENSHOT OPENER...: opens the link to
# FOLDER/$name, written as LINK_FORM (once: folderbeacon:///PATH with each
# byte escaped once; twice: with each escape's "%" written %25), with
# OPENER; the file manager must then be asked to show exactly that file,
# once.
reveal() {
  local road=$1 folder=$2 form=$3
  shift 3
  local dir=$docs/$folder link status
  make_folder "$dir"
  if [ "$form" = once ]; then
    link=folderbeacon://$(fb_percent_encode "$dir/$name")
  else
    link=$(fb_link_url "$dir/$name")
  fi
  echo "$road: $link" >>"$log"
  : >"$FB_FM_RECORD"
  # The openers run one link after another as fast as a script does: each
  # starts from a fresh state of the limit on links, which is on.
  fb_link_limit_on
  timeout 60 "$@" "$link" >>"$log" 2>&1
  status=$?
  if [ "$status" != 0 ]; then
    if [ "$1" = xdg-open ] && grep -q '^Exec="' "$desktop_entry" && ! xdg_open_runs_quoted_exec; then
      fb_log "SKIP $road: status $status; this xdg-open cannot start a desktop entry whose Exec" \
        "program stands in double quotes, from this data folder (xdg-utils before 1.2 with no" \
        "desktop named: it looks the quoted word up as a command and splits folder paths at blanks)"
      return
    fi
    fb_fail "$road: the opener ended with status $status"
    diagnose
    return
  fi
  if ! fb_wait_until 20 shown "$dir/$name"; then
    fb_fail "$road: the file manager was not asked to show \"$folder/$name\""
    diagnose
    return
  fi
  if [ "$(wc -l <"$FB_FM_RECORD")" != 1 ]; then
    fb_fail "$road: the file manager was asked more than once"
    diagnose
    return
  fi
  fb_log "ok $road: the file manager was asked to show \"$folder/$name\""
}

reveal "gio open" "Quarterly reports" once gio open
reveal "xdg-open, no desktop named" "Reports by xdg-open" twice xdg-open
reveal "xdg-open, XDG_CURRENT_DESKTOP=XFCE" "Reports in Xfce" twice env XDG_CURRENT_DESKTOP=XFCE xdg-open
check_installed

# A home whose path holds a blank: the desktop entry's Exec line then quotes
# the launcher's path, and the openers must still start it.
first_home=$HOME
use_home "$FB_ROOT/second home"
install
reveal "gio open, home with a blank" "Reports by gio" twice gio open
reveal "xdg-open, no desktop named, home with a blank" "Reports by xdg-open" once xdg-open
reveal "xdg-open, XDG_CURRENT_DESKTOP=XFCE, home with a blank" "Reports in Xfce" once \
  env XDG_CURRENT_DESKTOP=XFCE xdg-open
check_installed
uninstall
use_home "$first_home"

# The fallback road: without a FileManager1 service the program opens the
# containing folder with xdg-open, which hands it to the desktop's
# inode/directory handler: here a stand-in that records its argument, and
# the desktop entry that GLib names when GLib started it (gio open would;
# xdg-open, with no desktop named, runs the entry's Exec itself).
fb_stop_file_manager
fb_wait_until 10 file_manager_off_bus || die "org.freedesktop.FileManager1 still has an owner after the stand-in ended"
recorded=$FB_ROOT/recorded
# shellcheck disable=SC2016  # "$1" and the variable belong to the recorder's script
printf '#!/bin/sh\nprintf "%%s\\n" "${GIO_LAUNCHED_DESKTOP_FILE:-}" >>"%s.by"\nprintf "%%s\\n" "$1" >>"%s"\n' \
  "$recorded" "$recorded" >"$FB_ROOT/recorder"
chmod +x "$FB_ROOT/recorder"
printf '[Desktop Entry]\nType=Application\nName=Folder recorder\nExec=%s %%f\nNoDisplay=true\nMimeType=inode/directory;\n' \
  "$FB_ROOT/recorder" >"$XDG_DATA_HOME/applications/recorder.desktop"
timeout 20 xdg-mime default recorder.desktop inode/directory >>"$log" 2>&1 ||
  fb_fail "xdg-mime default recorder.desktop inode/directory"
dir="$docs/Reports without a file manager"
make_folder "$dir"
# gio open starts the launcher, which becomes folderbeacon, with gio's
# standard output; folderbeacon in turn reads the output of each tool it runs
# (and of whatever those start) to its end. So the pipe below ends only when
# the handler and everything it started are done, and then the recorded
# openings are all there are.
timeout 60 gio open "folderbeacon://$(fb_percent_encode "$dir/$name")" 2>&1 | timeout 60 cat >>"$log"
statuses=("${PIPESTATUS[@]}")
if [ "${statuses[0]}" != 0 ]; then
  fb_fail "fallback: gio open ended with status ${statuses[0]}"
  diagnose
elif [ "${statuses[1]}" != 0 ]; then
  fb_fail "fallback: the handler was still running after 60 s"
  diagnose
elif [ ! -s "$recorded" ]; then
  fb_fail "fallback: the folder was not opened through xdg-open"
  diagnose
else
  got=$(cat "$recorded")
  by=$(cat "$recorded.by")
  if [ "$(wc -l <"$recorded")" != 1 ]; then
    fb_fail "fallback: the folder was opened more than once: $(printf '%q' "$got")"
  elif [ "$got" != "$dir" ] && [ "$got" != "file://$(fb_percent_encode "$dir")" ]; then
    fb_fail "fallback: the inode/directory handler got $(printf '%q' "$got"), want $(printf '%q' "$dir")"
  elif [ "${by##*/}" = recorder.desktop ]; then
    fb_fail "fallback: the folder was opened through gio open, not xdg-open"
  else
    fb_log "ok fallback: without FileManager1 the containing folder was opened once, through xdg-open"
  fi
fi

uninstall

fb_log "$((SECONDS - started)) s"
fb_finish
