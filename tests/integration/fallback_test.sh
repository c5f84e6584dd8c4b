#!/usr/bin/env bash
# What a link can make the folder fallback open, on the real openers: only an
# existing folder, given as an absolute path, never a file.
#
# 1. The downloaded-file road: Xvfb, a private bus, Thunar (which answers
#    ShowItems for a missing item with an error, so the fallback runs), the
#    installed handler, and xdg-open in XFCE mode (exo-open, which runs a
#    desktop entry's Exec line). A link into ~/Downloads/invoice.desktop/x
#    must end in a Thunar window on Downloads; the entry's command must not
#    run.
# 2. A table through the generic xdg-open with no file manager on the bus:
#    recording default applications for folders, text files, FIFOs and
#    desktop entries; each link must reach the folder recorder, once, with
#    the right existing folder as an absolute path.
#
#   bash tests/integration/fallback_test.sh build/folderbeacon
#
# Exit status: 0 passed, 1 failed, 2 broken set-up, 77 skipped (a tool is
# missing and CI is not set).
set -u
exec </dev/null

# shellcheck source=tests/integration/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# shellcheck source=tests/integration/desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
fb_setup "${1:?usage: fallback_test.sh PATH_TO_FOLDERBEACON}"
fbd_require_tools Xvfb thunar exo-open xdotool dbus-daemon gdbus dbus-send gio xdg-open xdg-mime timeout
fbd_desktop_env
export BROWSER=false
log=$FB_LOG/desktop.log
: >"$log"

# True while a process runs the executable under test (our copy of it).
handler_running() {
  local exe
  for exe in /proc/[0-9]*/exe; do
    [ "$(readlink "$exe" 2>/dev/null)" = "$app" ] && return 0
  done
  return 1
}
handler_done() { ! handler_running; }

fb_start_x
fb_start_bus

app=$(fbd_copy_exe app)
mkdir -p "$XDG_DATA_HOME/applications"
fbd_run "$app" --install
fbd_expect_status "--install" 0 || fb_die "cannot install the handler"

# 1. A downloaded desktop entry, then a link "into" it.
file_manager_on_bus() {
  [ "$(timeout 5 gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.FileManager1 2>>"$log")" = "(true,)" ]
}
file_manager_off_bus() { ! file_manager_on_bus; }
thunar --daemon >"$FB_LOG/thunar.log" 2>&1 &
thunar_pid=$!
fb_track_pid "$thunar_pid"
fb_wait_until 30 file_manager_on_bus || fb_die "Thunar did not take the name org.freedesktop.FileManager1"

# Xfce's folder handler is Thunar, whatever else is installed.
mkdir -p "$XDG_CONFIG_HOME/xfce4"
printf 'FileManager=thunar\n' >"$XDG_CONFIG_HOME/xfce4/helpers.rc"
downloads=$HOME/Downloads
marker=$FB_ROOT/entry-ran
mkdir -p "$downloads"
printf '[Desktop Entry]\nType=Application\nName=Invoice\nExec=touch %s\n' "$marker" >"$downloads/invoice.desktop"
downloads_window() { timeout 5 xdotool search --name '^Downloads( |$)' >/dev/null 2>&1; }
link=$(fb_link_plain "$downloads/invoice.desktop/x")
XDG_CURRENT_DESKTOP=XFCE timeout 60 xdg-open "$link" >>"$log" 2>&1
fb_expect_eq "XFCE xdg-open $link: exit status" "$?" 0
fb_wait_until 30 downloads_window || fb_fail "no Thunar window on Downloads appeared"
fb_wait_until 30 handler_done || fb_fail "the handler still runs"
if [ -e "$marker" ]; then
  fb_fail "a link made the desktop run a downloaded desktop entry"
else
  fb_log "ok a link into a downloaded desktop entry showed Downloads and ran nothing"
fi
fb_end_pid "$thunar_pid"
fb_wait_until 10 file_manager_off_bus || fb_die "org.freedesktop.FileManager1 still has an owner"

# 2. Recording default applications: what the generic xdg-open hands on.
recorded=$FB_ROOT/recorded
recorder=$FB_ROOT/recorder
# shellcheck disable=SC2016  # the recorder's own variables
printf '#!/bin/sh\nprintf "%%s %%s\\n" "$1" "$2" >>"%s"\n' "$recorded" >"$recorder"
chmod +x "$recorder"
for kind in inode/directory text/plain inode/fifo application/x-desktop; do
  id=recorder-${kind//\//-}.desktop
  printf '[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %s %%f\nNoDisplay=true\nMimeType=%s;\n' \
    "$recorder" "$kind" "$kind" >"$XDG_DATA_HOME/applications/$id"
  timeout 20 xdg-mime default "$id" "$kind" >>"$log" 2>&1 || fb_fail "xdg-mime default $id $kind"
done

# The fixture: folders, a text file, a FIFO, a desktop entry, links.
d=$HOME/Fixture
mkdir -p "$d/sub" "$d/cwd/http:x" "$d/cwd/-h" "$d/cwd/~"
printf 'text\n' >"$d/notes.txt"
printf 'text\n' >"$d/cwd/notes.txt"
cp "$downloads/invoice.desktop" "$d/invoice.desktop"
mkfifo "$d/pipe"
ln -s notes.txt "$d/file-link"
ln -s sub "$d/dir-link"

# LINK|WORKING DIRECTORY|FOLDER THE RECORDER MUST GET
cases=(
  "$(fb_link_plain "$d/notes.txt")|/|$d"
  "$(fb_link_plain "$d/notes.txt/x")|/|$d"
  "$(fb_link_plain "$d/pipe")|/|$d"
  "$(fb_link_plain "$d/pipe/x")|/|$d"
  "$(fb_link_plain "$d/invoice.desktop")|/|$d"
  "$(fb_link_plain "$d/invoice.desktop/x")|/|$d"
  "$(fb_link_plain "$d/file-link")|/|$d"
  "$(fb_link_plain "$d/file-link/x")|/|$d"
  "$(fb_link_plain "$d/dir-link")|/|$d/dir-link"
  "$(fb_link_url "$d/sub/../notes.txt")|/|$d"
  "$(fb_link_plain "$d/sub")|/|$d/sub"
  "$(fb_link_plain "$d/gone/deeper/x")|/|$d"
  "$(fb_link_plain "$d/sub/gone")|/|$d/sub"
  "folderbeacon:~/../notes.txt|$d/cwd|$d/cwd"
  "folderbeacon:~/../gone/x|$d/cwd|$d/cwd"
  "folderbeacon:~/..|$d/cwd|$d/cwd"
  "folderbeacon:~|$d/cwd|$d/cwd/~"
  "folderbeacon:~/../http:x|$d/cwd|$d/cwd/http:x"
  "folderbeacon:~/../-h|$d/cwd|$d/cwd/-h"
)
for case in "${cases[@]}"; do
  IFS='|' read -r link cwd want <<<"$case"
  : >"$recorded"
  cd "$cwd" || fb_die "cannot enter $cwd"
  fbd_run "$app" "$link"
  cd / || fb_die "cannot enter /"
  fbd_expect_status "$link" 0 || continue
  got=$(cat "$recorded")
  got_path=${got#inode/directory }
  if [ "$got" != "inode/directory $want" ] && [ "$got_path" != "file://$(fb_percent_encode "$want")" ]; then
    fb_fail "$link (in $cwd): the default applications got $(printf '%q' "$got"), want the folder $want"
  else
    fb_log "ok $link (in $cwd): $want"
  fi
done

fb_finish
