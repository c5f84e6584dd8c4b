#!/usr/bin/env bash
# Every file manager that can reveal, on the real road: Thunar, GNOME Files
# (Nautilus), Nemo, Caja and Dolphin. For each one, as on a desktop where it
# is not running yet: an X server (Xvfb), a fresh private session bus whose
# only service file is that manager's org.freedesktop.FileManager1 service,
# and a desktop user that is not root (user nobody when the test runs as
# root; otherwise the calling user) with the handler installed in a
# throwaway HOME. Then three links, written as the README says (each path
# element encoded twice), run through the installed launcher as the desktop
# entry runs it:
#
#   - a file whose name holds a blank, a comma, a single quote, "#", "%" and
#     non-ASCII letters, in a folder whose name holds a blank: the bus starts
#     the manager, which shows that folder with exactly that file selected;
#   - a folder: its parent is shown with the folder selected;
#   - a file that does not exist: a window on its folder appears (the
#     manager shows the folder itself, or, where it answers with an error,
#     FolderBeacon opens the folder).
#
# FolderBeacon must exit 0 with nothing on standard error each time. The
# selection is read the way a user would copy it: Ctrl+C in the window, then
# the clipboard's text/uri-list must name exactly the one item. The log
# shows each manager's time from the link to its window, cold (the bus
# starts the manager) and warm (the manager runs already).
#
# "Copy FolderBeacon link" too: the desktop user has run
# folderbeacon-link --install-actions, a link reveals Zürich's "plan"
# 100%.txt, a key opens the selection's context menu (Shift+F10, or the
# Menu key in Dolphin), and the action is chosen by its label, as a user
# reads it: menu_choose.py moves down the menu from the keyboard and asks
# the accessibility bus (AT-SPI, started on each manager's bus) which item
# has the focus, entering "Scripts" on the way in GNOME Files and Caja. The
# clipboard must then hold exactly the link folderbeacon-link prints for
# the file, and that link, followed through the launcher by a manager the
# bus starts afresh, must select exactly the file. (GNOME Files and Caja
# garble a "%" in the names they hand to scripts as arguments, "100%.txt"
# arriving as "100txt"; the scripts read the selected URIs from the
# environment instead.)
#
# What the machine has installed must not change what a manager shows. Each
# manager sees data folders of the test's own (XDG_DATA_DIRS): the
# system's, but with an applications folder that holds only the manager's
# own desktop entries and a decoy application that claims text/plain,
# inode/directory and mailto links, and configuration folders
# (XDG_CONFIG_DIRS) without the system's MIME defaults. So another
# package's "Open With" or "Email…" item never appears, while the decoy
# makes every menu longer than on a bare machine; the action is found by
# its label all the same, and the decoy must never be started. Choosing by
# label rather than by position is what makes the menus' length harmless;
# the controlled view keeps the rest of each manager (its folder opener,
# its menus) the same on every machine.
#
#   bash tests/integration/filemanagers_test.sh build/folderbeacon
# (folderbeacon-link is taken from beside folderbeacon)
#
# FOLDERBEACON_FILE_MANAGERS="thunar nemo" runs only these (default: all
# five). FOLDERBEACON_MENU_SHOTS=DIR keeps a picture of the screen with the
# context menu open. FOLDERBEACON_SCREENSHOTS=DIR keeps a small picture of each revealed
# file as DIR/filemanager-NAME.png. On a failure a picture of the whole
# screen goes to FOLDERBEACON_FAILURE_DIR (default: filemanagers-failures
# in the current folder).
# Exit status: 0 passed, 1 failed, 2 broken set-up, 77 skipped (no manager
# or desktop tool installed and CI not set; with CI set a missing one fails).
# shellcheck disable=SC2317  # the predicates below run through fb_wait_until
set -u
exec </dev/null

# shellcheck source=tests/integration/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# shellcheck source=tests/integration/desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
fb_setup "${1:?usage: filemanagers_test.sh PATH_TO_FOLDERBEACON}"
link_exe=$(dirname "$FB_EXE")/folderbeacon-link
[ -x "$link_exe" ] || fb_die "not built: $link_exe"

shots=${FOLDERBEACON_SCREENSHOTS:-}
[ -n "$shots" ] && shots=$(realpath -m -- "$shots")
failure_dir=$(realpath -m -- "${FOLDERBEACON_FAILURE_DIR:-filemanagers-failures}")

# Per manager: its program, its FileManager1 service file, the desktop it
# belongs to (XDG_CURRENT_DESKTOP) and its desktop entry for folders.
declare -A program=([thunar]=thunar [nautilus]=nautilus [nemo]=nemo [caja]=caja [dolphin]=dolphin)
declare -A service=(
  [thunar]=org.xfce.Thunar.FileManager1.service
  [nautilus]=org.freedesktop.FileManager1.service
  [nemo]=nemo.FileManager1.service
  [caja]=org.mate.freedesktop.FileManager1.service
  [dolphin]=org.kde.dolphin.FileManager1.service
)
declare -A desktop=([thunar]=XFCE [nautilus]=GNOME [nemo]=X-Cinnamon [caja]=MATE [dolphin]=KDE)
declare -A folder_entry=(
  [thunar]=thunar.desktop
  [nautilus]=org.gnome.Nautilus.desktop
  [nemo]=nemo.desktop
  [caja]=caja-folder-handler.desktop
  [dolphin]=org.kde.dolphin.desktop
)
services_dir=/usr/share/dbus-1/services
# The key that opens the context menu of the selection, and the labels on
# the way to "Copy FolderBeacon link" in it.
declare -A menu_key=([thunar]=shift+F10 [nautilus]=shift+F10 [nemo]=shift+F10 [caja]=shift+F10 [dolphin]=Menu)
action_label="Copy FolderBeacon link"
declare -A menu_path=(
  [thunar]="$action_label"
  [nautilus]="Scripts|$action_label"
  [nemo]="$action_label"
  [caja]="Scripts|$action_label"
  [dolphin]="$action_label"
)

tools=(Xvfb xdotool xclip dbus-daemon gdbus xdg-mime xdg-open timeout update-desktop-database dpkg-query)
[ "$(id -u)" = 0 ] && tools+=(setpriv)
fbd_require_tools "${tools[@]}"
# ImageMagick's import (Debian names it import-im6.q16 until the
# alternatives are set up).
import_cmd=$(command -v import || command -v import-im6.q16) || fbd_require_tools import
convert_cmd=$(command -v convert || command -v convert-im6.q16) || fbd_require_tools convert
# The accessibility bus and its Python bindings, for choosing by label.
a11y_service=$services_dir/org.a11y.Bus.service
if [ ! -f "$a11y_service" ] || ! /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null; then
  echo "missing: $a11y_service (at-spi2-core) or /usr/bin/python3 with gir1.2-atspi-2.0" >&2
  [ -n "${CI:-}" ] && exit 1
  echo "SKIP" >&2
  exit 77
fi

managers=()
for name in ${FOLDERBEACON_FILE_MANAGERS:-thunar nautilus nemo caja dolphin}; do
  [ -n "${program[$name]:-}" ] || fb_die "unknown file manager: $name"
  if PATH=$FBD_SYSTEM_PATH command -v "${program[$name]}" >/dev/null && [ -f "$services_dir/${service[$name]}" ]; then
    managers+=("$name")
  elif [ -n "${CI:-}" ]; then
    fb_fail "$name is not installed (${program[$name]}, $services_dir/${service[$name]})"
  else
    fb_log "SKIP $name: not installed (${program[$name]}, $services_dir/${service[$name]})"
  fi
done
if ((${#managers[@]} == 0)); then
  [ "$FB_FAILURES" -gt 0 ] && fb_finish
  echo "SKIP: no file manager installed" >&2
  exit 77
fi
started=$SECONDS

fbd_desktop_env
unset KDE_SESSION_VERSION MATE_DESKTOP_SESSION_ID
export BROWSER=false
# Every toolkit reports to the accessibility bus: GTK 3 through its bridge,
# GTK 4 on its own, Qt 5 when told to.
unset NO_AT_BRIDGE
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# The desktop user: nobody when the test runs as root (file managers refuse
# or misbehave as root), else the calling user. as_user runs a command as
# that user, marked with the current manager's marker (see end_marked).
if [ "$(id -u)" = 0 ]; then
  user_cmd=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  chmod 755 "$FB_ROOT" || fb_die "cannot open $FB_ROOT to the desktop user"
else
  user_cmd=()
fi
marker=""
as_user() { "${user_cmd[@]}" env "FOLDERBEACON_TEST_MARK=$marker" "$@"; }

log=$FB_LOG/desktop.log
: >"$log"

# regex TEXT: TEXT as an extended regular expression that matches it literally.
# shellcheck disable=SC2016  # sed's "$" is meant literally
regex() { printf '%s' "$1" | sed 's/[][\.*^$(){}?+|/]/\\&/g'; }

# seconds_since START: the time since START (an EPOCHREALTIME), as seconds
# with one decimal.
seconds_since() {
  local now=${EPOCHREALTIME/./} from=${1/./}
  local tenths=$(((now - from + 50000) / 100000))
  printf '%d.%d' $((tenths / 10)) $((tenths % 10))
}

# Tall enough that no context menu is cut off.
fb_start_x 1024x1280

# find_window REGEX: prints the id of the newest visible window whose title
# matches.
find_window() {
  local ids
  ids=$(timeout 5 xdotool search --onlyvisible --name "$1" 2>/dev/null) && [ -n "$ids" ] || return 1
  printf '%s\n' "$ids" | tail -n 1
}
window_shown() { find_window "$1" >/dev/null; }

# save_screenshot WINDOW FILE [WIDTH]: the part of the screen that WINDOW
# covers (the whole screen when WINDOW is empty) as PNG, scaled down to
# WIDTH pixels when given.
save_screenshot() {
  local key value x=0 y=0 width=0 height=0 crop=() scale=()
  if [ -n "$1" ]; then
    while IFS='=' read -r key value; do
      case $key in X) x=$value ;; Y) y=$value ;; WIDTH) width=$value ;; HEIGHT) height=$value ;; esac
    done < <(timeout 5 xdotool getwindowgeometry --shell "$1")
    crop=(-crop "${width}x${height}+${x}+${y}" +repage)
  fi
  [ -n "${3:-}" ] && scale=(-resize "$3x" -colors 64)
  mkdir -p "$(dirname "$2")" || return 1
  timeout 30 "$import_cmd" -window root "$FB_ROOT/screen.png" >>"$log" 2>&1 &&
    timeout 30 "$convert_cmd" "$FB_ROOT/screen.png" "${crop[@]}" "${scale[@]}" -strip "png:$2" >>"$log" 2>&1
}

# What the desktop looked like when something went wrong: the windows, the
# last lines of the logs and a picture of the screen.
diagnose() {
  local w shot
  {
    echo "  windows:"
    for w in $(timeout 5 xdotool search --onlyvisible --name . 2>/dev/null); do
      echo "    $w $(timeout 5 xdotool getwindowname "$w" 2>/dev/null)"
    done
    echo "  desktop tools (last lines):"
    tail -n 15 "$log" | sed 's/^/    /'
    echo "  bus and $current (last lines):"
    tail -n 15 "$round/bus.log" 2>/dev/null | sed 's/^/    /'
  } >&2
  shot=$failure_dir/$current-${1// /-}.png
  if save_screenshot "" "$shot"; then fb_log "screenshot of the failure: $shot"; fi
}

# uri_paths: the file:// URIs of a text/uri-list on standard input as
# decoded paths, one a line, without a trailing "/".
uri_paths() {
  local line path
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    if [ -z "$line" ] || [ "${line:0:1}" = "#" ]; then continue; fi
    line=${line#file://}
    line=${line//\\/\\\\}
    printf -v path '%b' "${line//%/\\x}"
    [ "$path" = / ] || path=${path%/}
    printf '%s\n' "$path"
  done
}

# selected WINDOW PATH: copies the selection of WINDOW (Ctrl+C) until the
# clipboard names exactly PATH. Leaves what it last read in clipboard.
selected() {
  local try
  for ((try = 0; try < 20; try++)); do
    timeout 5 xdotool windowfocus --sync "$1" >>"$log" 2>&1
    timeout 5 xdotool key --clearmodifiers ctrl+c >>"$log" 2>&1
    sleep 0.2
    clipboard=$(timeout 5 xclip -selection clipboard -t text/uri-list -o 2>>"$log" | uri_paths)
    [ "$clipboard" = "$2" ] && return 0
    sleep 0.3
  done
  return 1
}

# marked_pids: the processes that carry the current marker: the bus, what
# it started and what as_user started.
marked_pids() {
  local env pid
  while IFS= read -r env; do
    pid=${env#/proc/}
    printf '%s\n' "${pid%/environ}"
  done < <(grep -lzxF "FOLDERBEACON_TEST_MARK=$marker" /proc/[0-9]*/environ 2>/dev/null)
}

# end_marked: ends every process of the current manager's round, the bus last.
end_marked() {
  local pid start names=()
  for pid in $(marked_pids); do
    [ "$pid" = "$bus_pid" ] && continue
    # Recorded as fb_track_pid does, unless it has ended meanwhile.
    start=$(fb_start_time "$pid") || continue
    FB_PID_START[$pid]=$start
    FB_PIDS+=("$pid")
    names+=("$(cat "/proc/$pid/comm" 2>/dev/null)($pid)")
    fb_end_pid "$pid"
  done
  fb_log "ended what the bus started for $current: ${names[*]:-nothing}"
  fb_end_pid "$bus_pid"
  pid=$(marked_pids)
  [ -z "$pid" ] || fb_fail "$current: still running after the end of its round: $(echo "$pid" | tr '\n' ' ')"
}

# start_bus: a private session bus whose only services are the current
# manager's and the accessibility bus, run by the desktop user with the
# marker in its environment, so that what it starts carries the marker too.
start_bus() {
  mkdir -p "$round/services" || fb_die "cannot create $round/services"
  cp "$services_dir/${service[$current]}" "$a11y_service" "$round/services/" ||
    fb_die "cannot copy ${service[$current]} and $a11y_service"
  fb_bus_config "$round/services" >"$round/bus.conf"
  # Not forked, so that the manager's messages land in bus.log too.
  "${user_cmd[@]}" env "FOLDERBEACON_TEST_MARK=$marker" dbus-daemon --config-file="$round/bus.conf" --nofork --nopidfile --print-address=3 \
    3>"$round/bus.address" >>"$round/bus.log" 2>&1 &
  bus_pid=$!
  fb_track_pid "$bus_pid"
  bus_listens() { [ -s "$round/bus.address" ] || ! fb_pid_alive "$bus_pid"; }
  fb_wait_until 10 bus_listens
  if ! fb_pid_alive "$bus_pid" || [ ! -s "$round/bus.address" ]; then
    cat "$round/bus.log" >&2
    fb_die "dbus-daemon did not start"
  fi
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$round/bus.address")
  export DBUS_SESSION_BUS_ADDRESS
}

file_manager_running() {
  [ "$(as_user timeout 5 gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.FileManager1 2>>"$log")" = "(true,)" ]
}

name="Q3 report, Zürich's #1 at 100%.txt"
action_name="Zürich's \"plan\" 100%.txt"
# Neighbours in every folder, so that a selection means the right item.
others=("Q1 report.txt" "Q2 report.txt" "Q4 report.txt")

# make_view: the data and configuration folders that the current manager
# sees (see the header, and fb_view): applications holds the manager
# package's desktop entries and the decoy.
make_view() {
  local package entry entries=()
  package=$(dpkg-query -S "$(PATH=$FBD_SYSTEM_PATH command -v "${program[$current]}")") ||
    fb_die "$current: no package owns ${program[$current]}"
  while IFS= read -r entry; do
    case $entry in /usr/share/applications/*.desktop) entries+=("$entry") ;; esac
  done < <(dpkg-query -L "${package%%:*}")
  decoy_mark=$HOME/decoy-started
  cat >"$round/fb-test-decoy.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Decoy Viewer
Comment=Claims what a desktop's many applications claim, so that menus grow
Exec=touch $decoy_mark
MimeType=text/plain;inode/directory;x-scheme-handler/mailto;
EOF
  fb_view "$round/view" "${entries[@]}" "$round/fb-test-decoy.desktop" >>"$log"
  [ -f "$round/view/share/applications/${folder_entry[$current]}" ] ||
    fb_die "$current: its package has no ${folder_entry[$current]}"
}

# make_folder DIR: DIR, as the desktop user, with the target file and its
# neighbours.
make_folder() {
  local f
  as_user mkdir -p "$1" || fb_die "cannot create $1"
  for f in "$name" "${others[@]}"; do
    as_user touch "$1/$f" || fb_die "cannot create $1/$f"
  done
}

# reveal WHAT PATH FOLDER SELECTED: follows the link to PATH through the
# installed launcher, as the desktop entry runs it; FolderBeacon must exit 0
# without a word on standard error, and a window titled FOLDER's name must
# appear with SELECTED (when not empty) as the only selected item. Leaves
# the window in wid and the time from the link to the window in took.
reveal() {
  local what=$1 path=$2 folder=$3 want=$4 link=${5:-} status title start
  [ -n "$link" ] || link=$(fb_link_url "$path")
  echo "$current, $what: $link" >>"$log"
  start=$EPOCHREALTIME
  timeout --kill-after=5 60 "${user_cmd[@]}" env "FOLDERBEACON_TEST_MARK=$marker" PATH="$FBD_SYSTEM_PATH" \
    "$launcher" "$link" >"$FB_LOG/reveal.out" 2>"$FB_LOG/reveal.err"
  status=$?
  wid=""
  if [ "$status" != 0 ] || [ -s "$FB_LOG/reveal.err" ]; then
    fb_fail "$current, $what: FolderBeacon ended with status $status, standard error: $(cat "$FB_LOG/reveal.err")"
    diagnose "$what"
    return 1
  fi
  title="^$(regex "${folder##*/}")( |\$)"
  if ! fb_wait_until 30 window_shown "$title"; then
    fb_fail "$current, $what: no window on \"${folder##*/}\" appeared"
    diagnose "$what"
    return 1
  fi
  took=$(seconds_since "$start")
  wid=$(find_window "$title")
  [ -n "$want" ] || return 0
  # Caja, started cold, now and then shows the folder with nothing selected
  # (seen once in about ten runs); following the link again, as a user
  # would, must then select the item.
  if ! selected "$wid" "$want" && [ -z "$clipboard" ]; then
    fb_log "$current, $what: nothing selected in the window; the link is followed once more"
    timeout --kill-after=5 60 "${user_cmd[@]}" env "FOLDERBEACON_TEST_MARK=$marker" PATH="$FBD_SYSTEM_PATH" \
      "$launcher" "$link" >"$FB_LOG/reveal.out" 2>"$FB_LOG/reveal.err"
    fb_wait_until 30 window_shown "$title" && wid=$(find_window "$title")
  fi
  if [ "$clipboard" != "$want" ] && ! selected "$wid" "$want"; then
    fb_fail "$current, $what: \"${folder##*/}\" is shown, but the clipboard after Ctrl+C names" \
      "$(printf '%q' "$clipboard"), not $(printf '%q' "$want")"
    diagnose "$what"
    return 1
  fi
}

# visible_windows: the ids of the visible top-level windows (menus too).
visible_windows() {
  { timeout 5 xdotool search --onlyvisible --maxdepth 1 --class '' 2>/dev/null; } | sort -u
}
# window_added IDS: a visible top-level window that is not in IDS is shown.
window_added() { [ -n "$(comm -13 <(printf '%s\n' "$1") <(visible_windows))" ]; }

# copy_by_action PATH: in window wid, where PATH is the only selected item,
# opens the selection's context menu from the keyboard and chooses "Copy
# FolderBeacon link" by its label (menu_choose.py); the clipboard must then
# hold exactly the link that folderbeacon-link prints for PATH. Leaves that
# link in copied.
copy_by_action() {
  local want shown labels
  want=$("$link_app" -- "$1") || { fb_fail "$current: folderbeacon-link $1 failed"; return 1; }
  # Marked, so that the xclip that keeps this text ends with the round.
  printf 'before the action' | as_user timeout 5 xclip -selection clipboard -in
  copy_wanted() { [ "$(timeout 5 xclip -selection clipboard -o 2>>"$log")" = "$want" ]; }
  timeout 5 xdotool windowfocus --sync "$wid" >>"$log" 2>&1
  shown=$(visible_windows)
  timeout 5 xdotool key --clearmodifiers "${menu_key[$current]}" >>"$log" 2>&1
  if ! fb_wait_until 10 window_added "$shown"; then
    fb_fail "$current, the action: no menu appeared after ${menu_key[$current]}"
    diagnose "action"
    return 1
  fi
  if [ -n "${FOLDERBEACON_MENU_SHOTS:-}" ]; then
    sleep 1
    save_screenshot "" "$FOLDERBEACON_MENU_SHOTS/$current-menu.png"
  fi
  IFS='|' read -ra labels <<<"${menu_path[$current]}"
  if ! as_user timeout 120 /usr/bin/python3 "$menu_choose" "${labels[@]}" 2>>"$log"; then
    timeout 5 xdotool key Escape Escape Escape >>"$log" 2>&1
    fb_fail "$current, the action: no menu item \"${labels[*]}\" (see the log)"
    diagnose "action"
    return 1
  fi
  if ! fb_wait_until 20 copy_wanted; then
    timeout 5 xdotool key Escape Escape Escape >>"$log" 2>&1
    fb_fail "$current, the action: the clipboard holds $(timeout 5 xclip -selection clipboard -o 2>&1 | head -c 2000 | od -An -c), not $want"
    diagnose "action"
    return 1
  fi
  copied=$want
  fb_log "ok $current: \"$action_label\" copied $want"
}

app=$(fbd_copy_exe "Folder Beacon")
# The actions name folderbeacon-link by its path, which the desktop user
# must reach.
if ! mkdir -p "$FB_ROOT/bin" || ! cp "$link_exe" "$FB_ROOT/bin/" ||
  ! chmod 755 "$FB_ROOT/bin" "$FB_ROOT/bin/folderbeacon-link"; then
  fb_die "cannot copy $link_exe"
fi
link_app=$FB_ROOT/bin/folderbeacon-link
menu_choose=$(fbd_helper menu_choose.py)
timings=()
for current in "${managers[@]}"; do
  round=$FB_ROOT/$current
  marker=$round
  mkdir -p "$round" || fb_die "cannot create $round"
  chmod 755 "$round"
  mkdir -p "$round/home" || fb_die "cannot create $round/home"
  [ "$(id -u)" = 0 ] && chown nobody:nogroup "$round/home"
  export HOME=$round/home XDG_CURRENT_DESKTOP=${desktop[$current]}
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
  export XDG_RUNTIME_DIR=$HOME/.xdg-runtime
  as_user mkdir -p -m 700 "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  # GTK 4's software GL renderer can hang Nautilus at "Loading…" under Xvfb.
  if [ "$current" = nautilus ]; then export GSK_RENDERER=cairo; else unset GSK_RENDERER; fi
  make_view
  start_bus
  launcher=$HOME/.local/bin/folderbeacon-handler
  as_user "$app" --install >>"$log" 2>&1 || fb_fail "$current: --install failed"
  as_user env PATH="$FBD_SYSTEM_PATH" "$link_app" --install-actions >>"$log" 2>&1 ||
    fb_fail "$current: --install-actions failed"
  # The desktop's own folder opener, for a manager that leaves a missing
  # item to FolderBeacon's folder fallback (its entry is in the view).
  as_user timeout 20 xdg-mime default "${folder_entry[$current]}" inode/directory >>"$log" 2>&1
  docs=$HOME/Documents

  if file_manager_running; then fb_fail "$current: org.freedesktop.FileManager1 has an owner before the first link"; fi
  make_folder "$docs/Quarterly reports"
  cold="" warm=""
  if reveal "a file" "$docs/Quarterly reports/$name" "$docs/Quarterly reports" "$docs/Quarterly reports/$name"; then
    cold=$took
    fb_log "ok $current: the bus started it, it shows \"Quarterly reports\" with \"$name\" selected ($cold s)"
    # The selection has been copied, so it is painted too.
    if [ -n "$shots" ]; then
      if save_screenshot "$wid" "$shots/filemanager-$current.png" 480; then
        fb_log "screenshot $shots/filemanager-$current.png"
      else
        fb_fail "$current: no screenshot saved to $shots/filemanager-$current.png"
      fi
    fi
  fi

  # The action on a file of its own (see the header for why not "%").
  copied=""
  make_folder "$docs/Shared"
  as_user touch "$docs/Shared/$action_name" || fb_die "cannot create $action_name"
  if reveal "a file for the action" "$docs/Shared/$action_name" "$docs/Shared" "$docs/Shared/$action_name"; then
    copy_by_action "$docs/Shared/$action_name"
  fi

  make_folder "$docs/Projects/Plans 2027"
  file_manager_running || fb_fail "$current: org.freedesktop.FileManager1 has no owner after the first link"
  if reveal "a folder" "$docs/Projects/Plans 2027" "$docs/Projects" "$docs/Projects/Plans 2027"; then
    warm=$took
    fb_log "ok $current: it shows \"Projects\" with \"Plans 2027\" selected ($warm s)"
  fi

  make_folder "$docs/Archive"
  if reveal "a missing file" "$docs/Archive/Q3 report, gone.txt" "$docs/Archive" ""; then
    fb_log "ok $current: for a missing file it shows \"Archive\" ($took s)"
  fi

  timings+=("$current: cold ${cold:-?} s, warm ${warm:-?} s")
  end_marked
  [ ! -e "$decoy_mark" ] || fb_fail "$current: the decoy application was started"

  # The copied link, followed by a manager that the bus starts afresh, so
  # that no window or selection of before can pass for the answer.
  if [ -n "$copied" ]; then
    start_bus
    if reveal "the copied link" "$docs/Shared/$action_name" "$docs/Shared" "$docs/Shared/$action_name" "$copied"; then
      fb_log "ok $current: the copied link shows \"Shared\" with \"$action_name\" selected ($took s)"
    fi
    end_marked
  fi
done

fb_log "time from the link to the window (cold: started by the bus; warm: already running):"
for t in "${timings[@]}"; do fb_log "  $t"; done
fb_log "$((SECONDS - started)) s"
fb_finish
