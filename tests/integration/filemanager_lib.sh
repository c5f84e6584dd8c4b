# shellcheck shell=bash
# shellcheck disable=SC2317  # the predicates run through fb_wait_until
# The real file managers, headless, as on a desktop where the manager is not
# running yet: Thunar, GNOME Files (Nautilus), Nemo, Caja and Dolphin. Source
# it after lib.sh and desktop_lib.sh, after fb_setup; each manager gets a
# round of its own:
#
#   fbm_require_tools                  skip (77) unless CI when a tool is missing
#   fbm_choose_managers thunar nemo    FBM_MANAGERS: those installed (a missing
#                                      one fails when CI is set)
#   fbm_desktop_user                   nobody when root, else the caller
#   fb_start_x 1024x1280
#   for FBM_CURRENT in "${FBM_MANAGERS[@]}"; do
#     fbm_begin_round                  HOME, XDG folders, the manager's view
#     fbm_start_bus [SERVICE_FILE...]  the manager's service, the accessibility
#                                      bus and these
#     fbm_as_user "$app" --install
#     fbm_reveal "a file" "$link" "$folder" "$folder/$file"
#     fbm_copy_by_action "$want"       "Copy FolderBeacon link" on the selection
#     fbm_end_round                    every process of the round ended
#   done
#
# A round's processes carry its marker (FOLDERBEACON_TEST_MARK=FBM_ROUND) in
# their environment, however they were started (by the bus, by the manager),
# and fbm_end_round ends exactly those, by pid. Each manager sees data folders
# of the test's own (fb_view): the system's, but with an applications folder
# that holds only the manager's own desktop entries and a decoy application
# that claims text/plain, inode/directory and mailto links (it must never be
# started: FBM_DECOY_MARK), and no MIME defaults. The selection is read the
# way a user would copy it: Ctrl+C in the window, then the clipboard's
# text/uri-list. The context menu's action is chosen by its label through the
# accessibility bus (menu_choose.py).
#
# Variables: FBM_CURRENT (the manager of the round), FBM_ROUND (its folder),
# FBM_LOG (what the desktop tools said), FBM_LAUNCHER (the handler's
# launcher, set by fbm_begin_round), FBM_WID and FBM_TOOK (the window
# fbm_reveal found and the seconds it took), FBM_CLIPBOARD (the selection it
# read last), FBM_FAILURE_DIR (pictures of failures; default
# filemanagers-failures in the current folder).
#
# Functions:
#   fbm_as_user CMD ARG...       CMD as the desktop user, with the round's mark
#   fbm_regex TEXT               TEXT as an extended regular expression
#   fbm_seconds_since START      seconds since START (an EPOCHREALTIME), one decimal
#   fbm_find_window REGEX        the newest visible window whose title matches
#   fbm_save_screenshot WINDOW FILE [WIDTH]
#   fbm_diagnose WHAT            windows, logs and a picture, on a failure
#   fbm_uri_paths                a text/uri-list as decoded paths (file://) or
#                                decoded URIs (others), without a trailing "/"
#   fbm_selected WINDOW WANT...  Ctrl+C in WINDOW until the clipboard names
#                                exactly one of WANT
#   fbm_file_manager_running     org.freedesktop.FileManager1 has an owner
#   fbm_reveal WHAT LINK FOLDER [WANT...]
#                                follows LINK through the launcher: exit 0,
#                                nothing on standard error, a window titled
#                                FOLDER's last name with WANT (one of them)
#                                the only selected item; FBM_ANSWER: a
#                                function run meanwhile
#   fbm_reveal_alone WHAT LINK FOLDER [WANT...]
#                                fbm_reveal, and no other window appears
#                                with FOLDER's (an error dialog, titled or
#                                not, is a window of its own)
#   fbm_copy_by_action WANT      "Copy FolderBeacon link" from the keyboard
#                                in FBM_WID: the clipboard must hold WANT

FBM_SERVICES_DIR=/usr/share/dbus-1/services
declare -A FBM_PROGRAM=([thunar]=thunar [nautilus]=nautilus [nemo]=nemo [caja]=caja [dolphin]=dolphin)
declare -A FBM_SERVICE=(
  [thunar]=org.xfce.Thunar.FileManager1.service
  [nautilus]=org.freedesktop.FileManager1.service
  [nemo]=nemo.FileManager1.service
  [caja]=org.mate.freedesktop.FileManager1.service
  [dolphin]=org.kde.dolphin.FileManager1.service
)
declare -A FBM_DESKTOP=([thunar]=XFCE [nautilus]=GNOME [nemo]=X-Cinnamon [caja]=MATE [dolphin]=KDE)
# The desktop entry each opens folders with.
declare -A FBM_FOLDER_ENTRY=(
  [thunar]=thunar.desktop
  [nautilus]=org.gnome.Nautilus.desktop
  [nemo]=nemo.desktop
  [caja]=caja-folder-handler.desktop
  [dolphin]=org.kde.dolphin.desktop
)
# The key that opens the context menu of the selection, and the labels on
# the way to "Copy FolderBeacon link" in it.
declare -A FBM_MENU_KEY=([thunar]=shift+F10 [nautilus]=shift+F10 [nemo]=shift+F10 [caja]=shift+F10 [dolphin]=Menu)
FBM_ACTION_LABEL="Copy FolderBeacon link"
declare -A FBM_MENU_PATH=(
  [thunar]="$FBM_ACTION_LABEL"
  [nautilus]="Scripts|$FBM_ACTION_LABEL"
  [nemo]="$FBM_ACTION_LABEL"
  [caja]="Scripts|$FBM_ACTION_LABEL"
  [dolphin]="$FBM_ACTION_LABEL"
)
FBM_A11Y_SERVICE=$FBM_SERVICES_DIR/org.a11y.Bus.service
FBM_ROUND=""
FBM_USER=()

fbm_require_tools() {
  local tools=(Xvfb xdotool xclip dbus-daemon gdbus xdg-mime xdg-open timeout update-desktop-database dpkg-query)
  [ "$(id -u)" = 0 ] && tools+=(setpriv)
  fbd_require_tools "${tools[@]}"
  # ImageMagick's import (Debian names it import-im6.q16 until the
  # alternatives are set up).
  FBM_IMPORT=$(command -v import || command -v import-im6.q16) || fbd_require_tools import
  FBM_CONVERT=$(command -v convert || command -v convert-im6.q16) || fbd_require_tools convert
  # The accessibility bus and its Python bindings, for choosing by label.
  if [ ! -f "$FBM_A11Y_SERVICE" ] || ! /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null; then
    echo "missing: $FBM_A11Y_SERVICE (at-spi2-core) or /usr/bin/python3 with gir1.2-atspi-2.0" >&2
    [ -n "${CI:-}" ] && exit 1
    echo "SKIP" >&2
    exit 77
  fi
}

fbm_choose_managers() {
  local name
  FBM_MANAGERS=()
  for name in "$@"; do
    [ -n "${FBM_PROGRAM[$name]:-}" ] || fb_die "unknown file manager: $name"
    if PATH=$FBD_SYSTEM_PATH command -v "${FBM_PROGRAM[$name]}" >/dev/null &&
      [ -f "$FBM_SERVICES_DIR/${FBM_SERVICE[$name]}" ]; then
      FBM_MANAGERS+=("$name")
    elif [ -n "${CI:-}" ]; then
      fb_fail "$name is not installed (${FBM_PROGRAM[$name]}, $FBM_SERVICES_DIR/${FBM_SERVICE[$name]})"
    else
      fb_log "SKIP $name: not installed (${FBM_PROGRAM[$name]}, $FBM_SERVICES_DIR/${FBM_SERVICE[$name]})"
    fi
  done
  if ((${#FBM_MANAGERS[@]} == 0)); then
    [ "$FB_FAILURES" -gt 0 ] && fb_finish
    echo "SKIP: no file manager installed" >&2
    exit 77
  fi
}

# The desktop user: nobody when the test runs as root (file managers refuse
# or misbehave as root), else the calling user. Every toolkit reports to the
# accessibility bus: GTK 3 through its bridge, GTK 4 on its own, Qt 5 when
# told to.
fbm_desktop_user() {
  if [ "$(id -u)" = 0 ]; then
    FBM_USER=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    chmod 755 "$FB_ROOT" || fb_die "cannot open $FB_ROOT to the desktop user"
  else
    FBM_USER=()
  fi
  unset KDE_SESSION_VERSION MATE_DESKTOP_SESSION_ID NO_AT_BRIDGE
  export BROWSER=false QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  FBM_LOG=$FB_LOG/desktop.log
  : >"$FBM_LOG"
  FBM_MENU_CHOOSE=$(fbd_helper menu_choose.py)
  FBM_FAILURE_DIR=$(realpath -m -- "${FBM_FAILURE_DIR:-filemanagers-failures}")
}

fbm_as_user() { "${FBM_USER[@]}" env "FOLDERBEACON_TEST_MARK=$FBM_ROUND" "$@"; }

# shellcheck disable=SC2016  # sed's "$" is meant literally
fbm_regex() { printf '%s' "$1" | sed 's/[][\.*^$(){}?+|/]/\\&/g'; }

fbm_seconds_since() {
  local now=${EPOCHREALTIME/./} from=${1/./}
  local tenths=$(((now - from + 50000) / 100000))
  printf '%d.%d' $((tenths / 10)) $((tenths % 10))
}

fbm_find_window() {
  local ids
  ids=$(timeout 5 xdotool search --onlyvisible --name "$1" 2>/dev/null) && [ -n "$ids" ] || return 1
  printf '%s\n' "$ids" | tail -n 1
}
fbm_window_shown() { fbm_find_window "$1" >/dev/null; }

# fbm_save_screenshot WINDOW FILE [WIDTH]: the part of the screen that WINDOW
# covers (the whole screen when WINDOW is empty) as PNG, scaled down to
# WIDTH pixels when given.
fbm_save_screenshot() {
  local key value x=0 y=0 width=0 height=0 crop=() scale=()
  if [ -n "$1" ]; then
    while IFS='=' read -r key value; do
      case $key in X) x=$value ;; Y) y=$value ;; WIDTH) width=$value ;; HEIGHT) height=$value ;; esac
    done < <(timeout 5 xdotool getwindowgeometry --shell "$1")
    crop=(-crop "${width}x${height}+${x}+${y}" +repage)
  fi
  [ -n "${3:-}" ] && scale=(-resize "$3x" -colors 64)
  mkdir -p "$(dirname "$2")" || return 1
  timeout 30 "$FBM_IMPORT" -window root "$FB_ROOT/screen.png" >>"$FBM_LOG" 2>&1 &&
    timeout 30 "$FBM_CONVERT" "$FB_ROOT/screen.png" "${crop[@]}" "${scale[@]}" -strip "png:$2" >>"$FBM_LOG" 2>&1
}

# What the desktop looked like when something went wrong: the windows, the
# last lines of the logs and a picture of the screen.
fbm_diagnose() {
  local w shot
  {
    echo "  windows:"
    for w in $(timeout 5 xdotool search --onlyvisible --name . 2>/dev/null); do
      echo "    $w $(timeout 5 xdotool getwindowname "$w" 2>/dev/null)"
    done
    echo "  desktop tools (last lines):"
    tail -n 15 "$FBM_LOG" | sed 's/^/    /'
    echo "  bus and $FBM_CURRENT (last lines):"
    tail -n 15 "$FBM_ROUND/bus.log" 2>/dev/null | sed 's/^/    /'
  } >&2
  shot=$FBM_FAILURE_DIR/$FBM_CURRENT-${1// /-}.png
  if fbm_save_screenshot "" "$shot"; then fb_log "screenshot of the failure: $shot"; fi
}

fbm_uri_paths() {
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

# fbm_selected WINDOW WANT...: copies the selection of WINDOW (Ctrl+C) until
# the clipboard names exactly one of WANT. Leaves what it last read in
# FBM_CLIPBOARD.
fbm_selected() {
  local wid=$1 try want
  shift
  for ((try = 0; try < 20; try++)); do
    timeout 5 xdotool windowfocus --sync "$wid" >>"$FBM_LOG" 2>&1
    timeout 5 xdotool key --clearmodifiers ctrl+c >>"$FBM_LOG" 2>&1
    sleep 0.2
    FBM_CLIPBOARD=$(timeout 5 xclip -selection clipboard -t text/uri-list -o 2>>"$FBM_LOG" | fbm_uri_paths)
    for want in "$@"; do
      [ "$FBM_CLIPBOARD" = "$want" ] && return 0
    done
    sleep 0.3
  done
  return 1
}

_fbm_marked_pids() {
  local env pid
  while IFS= read -r env; do
    pid=${env#/proc/}
    printf '%s\n' "${pid%/environ}"
  done < <(grep -lzxF "FOLDERBEACON_TEST_MARK=$FBM_ROUND" /proc/[0-9]*/environ 2>/dev/null)
}

# fbm_begin_round: the round of FBM_CURRENT in FB_ROOT/FBM_CURRENT, with a
# HOME and XDG folders of its own that the desktop user owns, and the view.
fbm_begin_round() {
  FBM_ROUND=$FB_ROOT/$FBM_CURRENT
  mkdir -p "$FBM_ROUND/home" || fb_die "cannot create $FBM_ROUND"
  chmod 755 "$FBM_ROUND"
  [ "$(id -u)" = 0 ] && chown nobody:nogroup "$FBM_ROUND/home"
  export HOME=$FBM_ROUND/home XDG_CURRENT_DESKTOP=${FBM_DESKTOP[$FBM_CURRENT]}
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
  export XDG_RUNTIME_DIR=$HOME/.xdg-runtime
  fbm_as_user mkdir -p -m 700 "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  # GTK 4's software GL renderer can hang Nautilus at "Loading…" under Xvfb.
  if [ "$FBM_CURRENT" = nautilus ]; then export GSK_RENDERER=cairo; else unset GSK_RENDERER; fi
  _fbm_make_view
  FBM_LAUNCHER=$HOME/.local/bin/folderbeacon-handler
}

_fbm_make_view() {
  local package entry entries=()
  package=$(dpkg-query -S "$(PATH=$FBD_SYSTEM_PATH command -v "${FBM_PROGRAM[$FBM_CURRENT]}")") ||
    fb_die "$FBM_CURRENT: no package owns ${FBM_PROGRAM[$FBM_CURRENT]}"
  while IFS= read -r entry; do
    case $entry in /usr/share/applications/*.desktop) entries+=("$entry") ;; esac
  done < <(dpkg-query -L "${package%%:*}")
  FBM_DECOY_MARK=$HOME/decoy-started
  cat >"$FBM_ROUND/fb-test-decoy.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Decoy Viewer
Comment=Claims what a desktop's many applications claim, so that menus grow
Exec=touch $FBM_DECOY_MARK
MimeType=text/plain;inode/directory;x-scheme-handler/mailto;
EOF
  fb_view "$FBM_ROUND/view" "${entries[@]}" "$FBM_ROUND/fb-test-decoy.desktop" >>"$FBM_LOG"
  [ -f "$FBM_ROUND/view/share/applications/${FBM_FOLDER_ENTRY[$FBM_CURRENT]}" ] ||
    fb_die "$FBM_CURRENT: its package has no ${FBM_FOLDER_ENTRY[$FBM_CURRENT]}"
}

# fbm_start_bus [SERVICE_FILE...]: a private session bus whose only services
# are the current manager's, the accessibility bus and these, run by the
# desktop user with the round's marker, so that what it starts carries the
# marker too. A round may start a bus again after fbm_end_round.
fbm_start_bus() {
  mkdir -p "$FBM_ROUND/services" || fb_die "cannot create $FBM_ROUND/services"
  cp "$FBM_SERVICES_DIR/${FBM_SERVICE[$FBM_CURRENT]}" "$FBM_A11Y_SERVICE" "$@" "$FBM_ROUND/services/" ||
    fb_die "cannot copy the service files"
  fb_bus_config "$FBM_ROUND/services" >"$FBM_ROUND/bus.conf"
  rm -f "$FBM_ROUND/bus.address"
  # Not forked, so that the manager's messages land in bus.log too.
  "${FBM_USER[@]}" env "FOLDERBEACON_TEST_MARK=$FBM_ROUND" dbus-daemon --config-file="$FBM_ROUND/bus.conf" --nofork \
    --nopidfile --print-address=3 3>"$FBM_ROUND/bus.address" >>"$FBM_ROUND/bus.log" 2>&1 &
  FBM_BUS_PID=$!
  fb_track_pid "$FBM_BUS_PID"
  _fbm_bus_listens() { [ -s "$FBM_ROUND/bus.address" ] || ! fb_pid_alive "$FBM_BUS_PID"; }
  fb_wait_until 10 _fbm_bus_listens
  if ! fb_pid_alive "$FBM_BUS_PID" || [ ! -s "$FBM_ROUND/bus.address" ]; then
    cat "$FBM_ROUND/bus.log" >&2
    fb_die "dbus-daemon did not start"
  fi
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$FBM_ROUND/bus.address")
  export DBUS_SESSION_BUS_ADDRESS
}

# fbm_end_round: ends every process of the round, the bus last.
fbm_end_round() {
  local pid start names=()
  for pid in $(_fbm_marked_pids); do
    [ "$pid" = "$FBM_BUS_PID" ] && continue
    # Recorded as fb_track_pid does, unless it has ended meanwhile.
    start=$(fb_start_time "$pid") || continue
    FB_PID_START[$pid]=$start
    FB_PIDS+=("$pid")
    names+=("$(cat "/proc/$pid/comm" 2>/dev/null)($pid)")
    fb_end_pid "$pid"
  done
  fb_log "ended what the bus started for $FBM_CURRENT: ${names[*]:-nothing}"
  fb_end_pid "$FBM_BUS_PID"
  pid=$(_fbm_marked_pids)
  [ -z "$pid" ] || fb_fail "$FBM_CURRENT: still running after the end of its round: $(echo "$pid" | tr '\n' ' ')"
}

fbm_file_manager_running() {
  [ "$(fbm_as_user timeout 5 gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.FileManager1 2>>"$FBM_LOG")" = "(true,)" ]
}

# The ids of the visible top-level windows (menus too).
_fbm_visible_windows() {
  { timeout 5 xdotool search --onlyvisible --maxdepth 1 --class '' 2>/dev/null; } | sort -u
}
_fbm_window_added() { [ -n "$(comm -13 <(printf '%s\n' "$1") <(_fbm_visible_windows))" ]; }

# fbm_reveal WHAT LINK FOLDER [WANT...]: follows LINK through the installed
# launcher, as the desktop entry runs it; FolderBeacon must exit 0 without a
# word on standard error, and a window titled FOLDER's last name must appear
# with one of WANT (when given) as the only selected item. Leaves the window
# in FBM_WID and the time from the link to the window in FBM_TOOK. With
# FBM_ANSWER set, that function runs while the launcher does (to answer a
# dialog, say); its failure is a failure of the reveal. Each round has a
# runtime folder of its own, where the limit on links is on as a desktop
# user has it, and a round's links come at a person's pace (fb_pace_link),
# so that the limit holds none back however many a round follows.
fbm_reveal() {
  local what=$1 link=$2 folder=$3 status title start pid
  shift 3
  fb_pace_link
  echo "$FBM_CURRENT, $what: $link" >>"$FBM_LOG"
  start=$EPOCHREALTIME
  timeout --kill-after=5 60 "${FBM_USER[@]}" env "FOLDERBEACON_TEST_MARK=$FBM_ROUND" PATH="$FBD_SYSTEM_PATH" \
    "$FBM_LAUNCHER" "$link" >"$FB_LOG/reveal.out" 2>"$FB_LOG/reveal.err" &
  pid=$!
  if [ -n "${FBM_ANSWER:-}" ] && ! "$FBM_ANSWER"; then
    fb_fail "$FBM_CURRENT, $what: $FBM_ANSWER failed"
    fbm_diagnose "$what"
  fi
  wait "$pid"
  status=$?
  FBM_WID=""
  FBM_CLIPBOARD=""
  if [ "$status" != 0 ] || [ -s "$FB_LOG/reveal.err" ]; then
    fb_fail "$FBM_CURRENT, $what: FolderBeacon ended with status $status, standard error: $(cat "$FB_LOG/reveal.err")"
    fbm_diagnose "$what"
    return 1
  fi
  title="^$(fbm_regex "${folder##*/}")( |\$)"
  # Dolphin, under load, now and then answers the call and opens no window
  # at all (seen twice in about ten runs of shares_test, its log saying "Not
  # connected to D-Bus server"); following the link again, as a user would,
  # must then show it. A window on another folder is no such case: it fails.
  if ! fb_wait_until 30 fbm_window_shown "$title" && [ -z "$(_fbm_visible_windows)" ]; then
    fb_log "$FBM_CURRENT, $what: no window at all; the link is followed once more"
    fb_pace_link
    timeout --kill-after=5 60 "${FBM_USER[@]}" env "FOLDERBEACON_TEST_MARK=$FBM_ROUND" PATH="$FBD_SYSTEM_PATH" \
      "$FBM_LAUNCHER" "$link" >"$FB_LOG/reveal.out" 2>"$FB_LOG/reveal.err"
    fb_wait_until 30 fbm_window_shown "$title"
  fi
  if ! fbm_window_shown "$title"; then
    fb_fail "$FBM_CURRENT, $what: no window on \"${folder##*/}\" appeared"
    fbm_diagnose "$what"
    return 1
  fi
  FBM_TOOK=$(fbm_seconds_since "$start")
  FBM_WID=$(fbm_find_window "$title")
  [ $# -gt 0 ] || return 0
  # Caja, started cold, now and then shows the folder with nothing selected
  # (seen once in about ten runs); following the link again, as a user
  # would, must then select the item.
  if ! fbm_selected "$FBM_WID" "$@" && [ -z "$FBM_CLIPBOARD" ]; then
    fb_log "$FBM_CURRENT, $what: nothing selected in the window; the link is followed once more"
    timeout --kill-after=5 60 "${FBM_USER[@]}" env "FOLDERBEACON_TEST_MARK=$FBM_ROUND" PATH="$FBD_SYSTEM_PATH" \
      "$FBM_LAUNCHER" "$link" >"$FB_LOG/reveal.out" 2>"$FB_LOG/reveal.err"
    fb_wait_until 30 fbm_window_shown "$title" && FBM_WID=$(fbm_find_window "$title")
  fi
  local want
  for want in "$@"; do [ "$FBM_CLIPBOARD" = "$want" ] && return 0; done
  if ! fbm_selected "$FBM_WID" "$@"; then
    fb_fail "$FBM_CURRENT, $what: \"${folder##*/}\" is shown, but the clipboard after Ctrl+C names" \
      "$(printf '%q' "$FBM_CLIPBOARD"), not $(printf '%q ' "$@")"
    fbm_diagnose "$what"
    return 1
  fi
}


# fbm_reveal_alone WHAT LINK FOLDER [WANT...]: fbm_reveal, and every
# visible top-level window that appears from the link until FBM_SETTLE
# seconds (default 2) after FOLDER's window is titled as FOLDER's is. The
# managers' error dialogs ("Oops! Something went wrong.", "Could not find
# …", Dolphin's "Error") are windows of their own; Caja's and Nemo's have no
# title, so every window counts, named or not.
fbm_reveal_alone() {
  local what=$1 folder=$3 before title
  before=$(_fbm_visible_windows)
  fbm_reveal "$@" || return 1
  title="^$(fbm_regex "${folder##*/}")( |\$)"
  FBM_OTHER=""
  _fbm_other_window() {
    local w
    for w in $(comm -13 <(printf '%s\n' "$before") <(_fbm_visible_windows)); do
      [[ $(timeout 5 xdotool getwindowname "$w" 2>/dev/null) =~ $title ]] && continue
      FBM_OTHER=$w
      return 0
    done
    return 1
  }
  if fb_wait_until "${FBM_SETTLE:-2}" _fbm_other_window; then
    fb_fail "$FBM_CURRENT, $what: besides \"${folder##*/}\", a window \"$(timeout 5 xdotool getwindowname "$FBM_OTHER" 2>/dev/null)\" appeared"
    fbm_diagnose "$what"
    return 1
  fi
}

# fbm_copy_by_action WANT: in window FBM_WID, where the item is the only one
# selected, opens the selection's context menu from the keyboard and chooses
# "Copy FolderBeacon link" by its label (menu_choose.py); the clipboard must
# then hold exactly WANT. FBM_MENU_SHOTS=DIR keeps a picture of the menu.
fbm_copy_by_action() {
  local want=$1 shown labels
  # Marked, so that the xclip that keeps this text ends with the round.
  printf 'before the action' | fbm_as_user timeout 5 xclip -selection clipboard -in
  _fbm_copy_wanted() { [ "$(timeout 5 xclip -selection clipboard -o 2>>"$FBM_LOG")" = "$want" ]; }
  # A menu that is still being filled when the keys come (Dolphin's, for a
  # file on a share, under load) may drop them, and a menu key can go
  # unheard: then the menu is opened once more.
  local attempt
  for attempt in 1 2; do
    timeout 5 xdotool windowfocus --sync "$FBM_WID" >>"$FBM_LOG" 2>&1
    shown=$(_fbm_visible_windows)
    timeout 5 xdotool key --clearmodifiers "${FBM_MENU_KEY[$FBM_CURRENT]}" >>"$FBM_LOG" 2>&1
    if ! fb_wait_until 10 _fbm_window_added "$shown"; then
      # The key went unheard (no menu is up to take a second one).
      if [ "$attempt" = 1 ]; then
        fb_log "$FBM_CURRENT, the action: no menu after ${FBM_MENU_KEY[$FBM_CURRENT]}; the key once more"
        continue
      fi
      fb_fail "$FBM_CURRENT, the action: no menu appeared after ${FBM_MENU_KEY[$FBM_CURRENT]}"
      fbm_diagnose "action"
      return 1
    fi
    if [ -n "${FBM_MENU_SHOTS:-}" ]; then
      sleep 1
      fbm_save_screenshot "" "$FBM_MENU_SHOTS/$FBM_CURRENT-menu.png"
    fi
    IFS='|' read -ra labels <<<"${FBM_MENU_PATH[$FBM_CURRENT]}"
    fbm_as_user timeout 120 /usr/bin/python3 "$FBM_MENU_CHOOSE" "${labels[@]}" 2>>"$FBM_LOG" && break
    if [ "$attempt" = 2 ]; then
      timeout 5 xdotool key Escape Escape Escape >>"$FBM_LOG" 2>&1
      fb_fail "$FBM_CURRENT, the action: no menu item \"${labels[*]}\" (see the log)"
      fbm_diagnose "action"
      return 1
    fi
    # Escape only while a menu is up: in the file manager's view it could
    # clear the selection that the action acts on.
    if _fbm_window_added "$shown"; then timeout 5 xdotool key Escape >>"$FBM_LOG" 2>&1; fi
    fb_wait_until 5 eval '! _fbm_window_added "$shown"'
    fb_log "$FBM_CURRENT, the action: no menu item the first time; the menu once more"
  done
  if ! fb_wait_until 20 _fbm_copy_wanted; then
    timeout 5 xdotool key Escape Escape Escape >>"$FBM_LOG" 2>&1
    fb_fail "$FBM_CURRENT, the action: the clipboard holds $(timeout 5 xclip -selection clipboard -o 2>&1 | head -c 2000 | od -An -c), not $want"
    fbm_diagnose "action"
    return 1
  fi
  fb_log "ok $FBM_CURRENT: \"$FBM_ACTION_LABEL\" copied $want"
}
