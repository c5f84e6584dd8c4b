#!/usr/bin/env bash
# Whether the revealed window comes to the front, under X11 with a window
# manager that prevents focus stealing (metacity). The desktop: Xvfb,
# metacity, a private session bus whose only service is Thunar's
# org.freedesktop.FileManager1, and a desktop user that is not root (nobody
# when the test runs as root) with the handler installed in a throwaway HOME.
#
# The user works in a GTK window (launcher_window.py) and follows links from
# it; Thunar runs already and the user has used one of its windows, which is
# when a window manager that prevents focus stealing puts Thunar's next
# window behind the work window unless the request carries a time. Each row
# follows a link to a folder of its own from the work window, after a key
# press there:
#
#   click   the launcher gives DESKTOP_STARTUP_ID as GDK's launch context
#           makes it, with the time of the key press: the ShowItems call must
#           carry that id, and Thunar's window must come to the front (the
#           active window, on top of the stack);
#   time0   the same id with the time 0: FolderBeacon must drop it (ShowItems
#           carries "", as it always did), so the row ends as "none" does;
#   none    no id: ShowItems carries "".
#
# The log shows where each row's window ended (front or behind); only the
# click row must be in front. What ShowItems carried is read on the bus
# (dbus-monitor).
#
# First, before Thunar runs, a file manager that ignores the id (the
# recording one, filemanager_service.py) gets a click link: the launcher's
# startup sequence (its "new:" message on the root window) must be ended by
# FolderBeacon's "remove:" message with the same ID within 5 s, as read from
# the root window (startup_watch.py); else the busy cursor would stay until
# the window manager's own timeout.
#
#   bash tests/integration/window_focus_test.sh build/folderbeacon
#
# For measuring other desktops: FOLDERBEACON_WINDOW_MANAGER=marco (default
# metacity) and FOLDERBEACON_FILE_MANAGER=nemo, nautilus or caja (default
# thunar). The click row must come to the front only with Thunar and Nemo,
# which use the id; the others' rows are only logged.
#
# Exit status: 0 passed, 1 failed, 2 broken set-up, 77 skipped (a tool is
# missing and CI is not set).
# shellcheck disable=SC2317  # the predicates below run through fb_wait_until
set -u
exec </dev/null

# shellcheck source=tests/integration/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# shellcheck source=tests/integration/desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
# shellcheck source=tests/integration/session_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/session_lib.sh"
fb_setup "${1:?usage: window_focus_test.sh PATH_TO_FOLDERBEACON}"

wm=${FOLDERBEACON_WINDOW_MANAGER:-metacity}
fm=${FOLDERBEACON_FILE_MANAGER:-thunar}
declare -A service=(
  [thunar]=org.xfce.Thunar.FileManager1.service
  [nemo]=nemo.FileManager1.service
  [nautilus]=org.freedesktop.FileManager1.service
  [caja]=org.mate.freedesktop.FileManager1.service
)
declare -A desktop=([thunar]=XFCE [nemo]=X-Cinnamon [nautilus]=GNOME [caja]=MATE)
[ -n "${service[$fm]:-}" ] || fb_die "unknown file manager: $fm"
case $wm in metacity | marco) ;; *) fb_die "unknown window manager: $wm" ;; esac
service=/usr/share/dbus-1/services/${service[$fm]}
tools=(Xvfb "$wm" "$fm" xdotool xprop dbus-daemon dbus-monitor gdbus xdg-mime timeout)
[ "$(id -u)" = 0 ] && tools+=(setpriv)
fbd_require_tools "${tools[@]}"
[ -f "$service" ] || fbd_require_tools "$service"
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gtk' 2>/dev/null ||
  fbd_require_tools gir1.2-gtk-3.0

fbd_desktop_env
export XDG_CURRENT_DESKTOP=${desktop[$fm]} BROWSER=false
# GTK 4's software GL renderer can hang GNOME Files under Xvfb.
[ "$fm" = nautilus ] && export GSK_RENDERER=cairo

fbs_become_user
fb_link_limit_on
log=$FB_LOG/desktop.log

fb_start_x
fbs_start "$wm" "$wm"
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
fb_wait_until 20 wm_running || fb_die "$wm did not start: $(cat "$FB_LOG/$wm.log")"

# The bus starts the file manager when the first link comes.
fbs_start_bus "$service"
fbs_start monitor dbus-monitor --session "type='method_call',member='ShowItems'"
# dbus-monitor's output, read as it grows; it listens once it has a name.
monitor_log=$FB_LOG/monitor.log
fb_wait_until 10 grep -q NameAcquired "$monitor_log" || fb_die "dbus-monitor did not start: $(cat "$monitor_log")"

app=$(fbd_copy_exe app)
fbs_as_user "$app" --install >>"$log" 2>&1 || fb_die "--install failed: $(cat "$log")"
launcher=$HOME/.local/bin/folderbeacon-handler
entry=$XDG_DATA_HOME/applications/folderbeacon.desktop

# The work window, which is also where the links are followed from.
# Its files are in the desktop user's runtime folder, which it may write.
request=$XDG_RUNTIME_DIR/request
record=$XDG_RUNTIME_DIR/launches
ready=$XDG_RUNTIME_DIR/work.ready
fbs_as_user touch "$request" "$record" || fb_die "cannot create $request"
work_window=$(fbd_helper launcher_window.py)
fbs_start work /usr/bin/python3 "$work_window" --title "Work window" --launcher "$launcher" \
  --entry "$entry" --request "$request" --record "$record" --ready "$ready"
fb_wait_for_file "$ready" || fb_die "the work window did not appear: $(cat "$FB_LOG/work.log")"

# find_window REGEX: the newest visible window whose title matches.
find_window() {
  local ids
  ids=$(timeout 5 xdotool search --onlyvisible --name "$1" 2>/dev/null) && [ -n "$ids" ] || return 1
  printf '%s\n' "$ids" | tail -n 1
}
window_shown() { find_window "$1" >/dev/null; }
work=$(find_window '^Work window$') || fb_die "no work window"

# in_front WINDOW: WINDOW is the active window and on top of the stack.
in_front() {
  local active stack
  active=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null) || return 1
  stack=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null) || return 1
  [ "$((${active##* }))" = "$1" ] && [ "$((${stack##* }))" = "$1" ]
}

# type_into WINDOW KEY...: activates WINDOW, as a click on it would, and
# types the keys there.
type_into() {
  timeout 5 xdotool windowactivate --sync "$1" >>"$log" 2>&1
  fb_wait_until 5 in_front "$1" || fb_log "window $1 did not come to the front for the keys"
  timeout 5 xdotool key --delay 100 "${@:2}" >>"$log" 2>&1
}

# press_link WHAT: the user types in the work window and presses Return,
# which follows the link of the request; the window must record the launch.
# The links come at a person's pace (fb_pace_link): the limit on links is
# on, as a desktop user has it. Keys that went nowhere (no launch within
# FB_WAIT seconds) are typed once more; a launch recorded is never repeated.
launches=0
press_link() {
  local try
  launches=$((launches + 1))
  for try in 1 2; do
    fb_pace_link
    type_into "$work" a b Return
    fbd_wait_for_lines "$record" "$launches" && return 0
    [ "$try" = 2 ] || fb_log "$1: the work window recorded no launch; the keys once more"
  done
  fb_fail "$1: the work window did not follow the link"
}

# follow MODE FOLDER: from the work window, follows the link to a file in
# FOLDER with MODE (see launcher_window.py); leaves the window on FOLDER
# in wid and what ShowItems carried as its startup id in carried.
follow() {
  local mode=$1 folder=$2 link calls
  fbs_as_user mkdir -p "$folder" && fbs_as_user touch "$folder/notes.txt" || fb_die "cannot create $folder"
  link=$(fb_link_url "$folder/notes.txt")
  printf '%s %s\n' "$mode" "$link" >"$request"
  calls=$(grep -c 'member=ShowItems' "$monitor_log" 2>/dev/null)
  press_link "$mode"
  wid=""
  fb_wait_until 30 window_shown "^${folder##*/}( |\$)" && wid=$(find_window "^${folder##*/}( |\$)")
  [ -n "$wid" ] || fb_fail "$mode: no window on ${folder##*/} appeared"
  shown_calls() { [ "$(grep -c 'member=ShowItems' "$monitor_log" 2>/dev/null)" -gt "$calls" ]; }
  fb_wait_until 10 shown_calls || fb_fail "$mode: no ShowItems call on the bus"
  # The startup id: the last string of the call.
  carried=$(sed -n 's/^ *string "\(.*\)"$/\1/p' "$monitor_log" | tail -n 1)
}

docs=$HOME/Documents
# A file manager that ignores the id: the sequence ends all the same.
messages=$XDG_RUNTIME_DIR/startup-messages
fbs_start startup-watch /usr/bin/python3 "$(fbd_helper startup_watch.py)" --record "$messages" \
  --ready "$XDG_RUNTIME_DIR/watch.ready" --seconds 240
fb_wait_for_file "$XDG_RUNTIME_DIR/watch.ready" || fb_die "startup_watch.py did not start: $(cat "$FB_LOG/startup-watch.log")"
fm_record=$XDG_RUNTIME_DIR/showitems.jsonl
fbs_start recording-fm /usr/bin/python3 "$(fbd_helper filemanager_service.py)" --record "$fm_record" \
  --ready "$XDG_RUNTIME_DIR/fm.ready"
fm_pid=$FBS_PID
fb_wait_for_file "$XDG_RUNTIME_DIR/fm.ready" || fb_die "the recording file manager did not start"
fbs_as_user mkdir -p "$docs/Ignored" && fbs_as_user touch "$docs/Ignored/notes.txt" || fb_die "cannot create $docs/Ignored"
printf 'click %s\n' "$(fb_link_url "$docs/Ignored/notes.txt")" >"$request"
press_link "ignored id"
id=$(tail -n 1 "$record")
id=${id#* }
# message_time KIND: when the message of KIND with the launcher's ID came.
message_time() { awk -v kind="$1" -v id="$id" '$2 == kind && substr($0, length($1 $2) + 3) == id { print $1; exit }' "$messages"; }
removed() { [ -n "$(message_time remove)" ]; }
if [[ $id != *_TIME[1-9]* ]]; then
  fb_fail "ignored id: the launch context made $id, without a time"
elif ! fb_wait_until 10 grep -q '"method":"ShowItems"' "$fm_record"; then
  fb_fail "ignored id: no ShowItems arrived"
elif [ -z "$(message_time new)" ]; then
  fb_fail "ignored id: the launcher announced no sequence $id: $(cat "$messages")"
elif ! fb_wait_until 10 removed; then
  fb_fail "ignored id: the sequence $id was not removed: $(cat "$messages")"
else
  span=$(awk -v a="$(message_time new)" -v b="$(message_time remove)" 'BEGIN { printf "%.1f", b - a }')
  if awk -v s="$span" 'BEGIN { exit !(s <= 5) }'; then
    fb_log "ok ignored id: the sequence $id was removed ${span} s after it began"
  else
    fb_fail "ignored id: the sequence $id was removed only ${span} s after it began"
  fi
fi
fb_log "startup messages: $(tr '\n' ';' <"$messages")"
fb_end_pid "$fm_pid"

# The file manager starts, and the user works in its window for a moment.
follow none "$docs/Start"
[ -n "$wid" ] || fb_die "$fm did not show the first folder"
type_into "$wid" Down Up

results=()
for mode in click time0 none; do
  follow "$mode" "$docs/Row $mode"
  id=$(tail -n 1 "$record")
  id=${id#* }
  case $mode in
    click)
      [[ $id == *_TIME[1-9]* ]] || fb_fail "click: the launch context made $id, without a time"
      fb_expect_eq "click: the startup id ShowItems carried" "$carried" "$id"
      ;;
    *) fb_expect_eq "$mode: the startup id ShowItems carried ($id given)" "$carried" "" ;;
  esac
  [ -n "$wid" ] || continue
  # The window manager decides when the window maps; give it a moment to
  # move the focus before the row is read.
  if fb_wait_until 5 in_front "$wid"; then where=front; else where=behind; fi
  results+=("$mode: $where")
  fb_log "$mode: startup id ${id:--} gave ShowItems $(printf '%q' "$carried"); the window is $where"
  if [ "$mode" = click ] && [ "$where" != front ] && [[ $fm == thunar || $fm == nemo ]]; then
    fb_fail "click: the window of $fm is behind the work window"
  fi
done

fb_log "$wm, warm $fm used before, a work window with input; where the revealed window ends:"
for r in "${results[@]}"; do fb_log "  $r"; done
fb_finish
