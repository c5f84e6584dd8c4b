#!/usr/bin/env bash
# A Wayland session, end to end: headless sway (no XWayland) run by a desktop
# user who is not root (nobody when the test runs as root, else the caller),
# a private session bus, the handler installed by --install in a throwaway
# HOME, and Firefox ESR as a Wayland client (MOZ_ENABLE_WAYLAND=1) on a page
# served from 127.0.0.1. The link on the page has the keyboard focus and is
# followed with Return, typed with wtype (sway headless has no pointer).
#
#   1. The recording file manager (filemanager_service.py) owns the bus name:
#      ShowItems names the file exactly and carries, as its startup id, the
#      token the browser gave the handler (XDG_ACTIVATION_TOKEN, else
#      DESKTOP_STARTUP_ID), or "" when it gave none. A second link with the
#      desktop entry asking for startup notification (StartupNotify=true,
#      which is how GTK launchers hand a Wayland token on) must bring a token,
#      and ShowItems must carry exactly that token.
#   2. Thunar, then GNOME Files, each started by the bus: the window has the
#      focus in sway's tree and shows the file's folder with exactly the file
#      selected. In Thunar, "Copy FolderBeacon link" (installed by
#      folderbeacon-link --install-actions), chosen in the selection's
#      context menu by its label through the accessibility bus, must put
#      exactly the file's link on the Wayland clipboard; in GNOME Files,
#      Ctrl+C must put exactly the file's URI there (wl-paste).
#   3. folderbeacon-link --copy puts exactly its link on the Wayland
#      clipboard (wl-paste reads it back).
#
# As root, the managed policy AutoLaunchProtocolsFromOrigins allows the
# page's origin (the Firefox ESR distribution folder; never written over an
# existing file, removed on every exit); otherwise the profile's own
# settings let the scheme through without asking.
#
#   bash tests/integration/wayland_test.sh build/folderbeacon
# (folderbeacon-link is taken from beside folderbeacon)
#
# Exit status: 0 passed, 1 failed, 2 broken set-up, 77 skipped (a tool is
# missing and CI is not set).
# shellcheck disable=SC2317  # predicates run through fb_wait_until
set -u
exec </dev/null

# shellcheck source=tests/integration/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# shellcheck source=tests/integration/desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
# shellcheck source=tests/integration/session_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/session_lib.sh"
fb_setup "${1:?usage: wayland_test.sh PATH_TO_FOLDERBEACON}"
link_exe=$(dirname "$FB_EXE")/folderbeacon-link
[ -x "$link_exe" ] || fb_die "not built: $link_exe"

services=/usr/share/dbus-1/services
tools=(sway swaymsg wtype wl-copy wl-paste dbus-daemon gdbus xdg-mime firefox-esr thunar nautilus timeout)
[ "$(id -u)" = 0 ] && tools+=(setpriv)
fbd_require_tools "${tools[@]}"
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null || fbd_require_tools gir1.2-atspi-2.0
for f in org.xfce.Thunar.FileManager1.service org.freedesktop.FileManager1.service org.a11y.Bus.service; do
  [ -f "$services/$f" ] || fbd_require_tools "$services/$f"
done
started=$SECONDS

fbd_desktop_env
# GTK 4 draws with cairo: there is no GPU, and GNOME Files is started by the
# bus, with the bus's environment.
export BROWSER=false XDG_CURRENT_DESKTOP=sway GSK_RENDERER=cairo
fbs_become_user
fb_link_limit_on
log=$FB_LOG/desktop.log

# sway, headless, without XWayland: every client here speaks Wayland.
printf '%s\n' 'xwayland disable' 'output HEADLESS-1 resolution 1280x800' >"$FB_ROOT/sway.conf"
chmod 644 "$FB_ROOT/sway.conf"
fbs_start sway env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$FB_ROOT/sway.conf"
sway_pid=$FBS_PID
sway_up() {
  local sock
  fb_pid_alive "$sway_pid" || return 0
  sock=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock") || return 1
  display=$(compgen -G "$XDG_RUNTIME_DIR/wayland-*[0-9]") || return 1
  export SWAYSOCK=$sock WAYLAND_DISPLAY=${display##*/}
  fbs_as_user swaymsg -t get_version >/dev/null 2>&1
}
fb_wait_until 20 sway_up && fb_pid_alive "$sway_pid" || fb_die "sway did not start: $(tail -n 5 "$FB_LOG/sway.log")"
fb_log "sway on $WAYLAND_DISPLAY"

# focused_app: the app_id of the window that has the focus in sway's tree.
focused_app() {
  fbs_as_user swaymsg -t get_tree 2>/dev/null | /usr/bin/python3 -c '
import json, sys
def walk(n):
    if n.get("focused") and n.get("app_id"):
        print(n["app_id"])
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'
}
window_names() {
  fbs_as_user swaymsg -t get_tree 2>/dev/null | sed -n 's/^ *"name": "\(.*\)",$/\1/p' | tr '\n' '|'
}
focused_is() { [ "$(focused_app)" = "$1" ]; }
# keys ARG...: wtype with the delay that keeps its first key from being lost.
keys() { fbs_as_user timeout 10 wtype -s 300 "$@" >>"$log" 2>&1; }

# The accessibility bus too: the test chooses a menu item by its label.
unset NO_AT_BRIDGE
fbs_start_bus "$services/org.xfce.Thunar.FileManager1.service" "$services/org.a11y.Bus.service"
menu_choose=$(fbd_helper menu_choose.py)
fm_record=$XDG_RUNTIME_DIR/showitems.jsonl
fbs_start_recorder "$fm_record"
fm_pid=$FBS_PID

# The handler as --install leaves it; only the file the launcher runs is a
# wrapper that notes the tokens it was given, one line a start.
starts=$XDG_RUNTIME_DIR/handler-starts
fbs_install_launcher "$starts"
# Thunar's action names folderbeacon-link by its path, which the desktop
# user must reach.
link_app=$FB_ROOT/app/folderbeacon-link
cp -- "$link_exe" "$link_app" && chmod 755 "$link_app" || fb_die "cannot copy $link_exe"
fbs_as_user "$link_app" --install-actions >>"$log" 2>&1 || fb_die "--install-actions failed: $(cat "$log")"
entry=$XDG_DATA_HOME/applications/folderbeacon.desktop

docs=$HOME/Documents
files=("$docs/Reports/Q3 report.txt" "$docs/Reports/Q4 report.txt" "$docs/Plans/Q1, plan.txt"
  "$docs/Minutes/March.txt")
for f in "${files[@]}"; do
  fbs_as_user mkdir -p "${f%/*}" && fbs_as_user touch "$f" "${f%/*}/neighbour.txt" || fb_die "cannot create $f"
done

# One page a file, its one link focused.
fbs_link_pages "$FB_ROOT/www" "${files[@]}"
fbs_start_firefox --policy
title_shown() { fbs_as_user swaymsg -t get_tree 2>/dev/null | grep -q "\"name\": \"$1"; }
fb_wait_until 120 title_shown "FB link 0" || fb_die "Firefox did not show the page: $(tail -n 5 "$FB_LOG/firefox.log")"
fb_log "Firefox shows the page after $((SECONDS - started)) s"

# focused_title: the name of the window that has the focus.
focused_title() {
  fbs_as_user swaymsg -t get_tree 2>/dev/null | /usr/bin/python3 -c '
import json, sys
def walk(n):
    if n.get("focused") and n.get("app_id"):
        print(n.get("name") or "")
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'
}

# follow I: shows page I in Firefox and follows its link with Return; the
# handler must start. Leaves the tokens the handler was given in given. The
# links come at a person's pace (fbs_press_return): the limit on links is
# on, as a desktop user has it.
follow() {
  local i=$1 n
  n=$(($(wc -l <"$starts" 2>/dev/null || echo 0) + 1))
  fbs_as_user swaymsg '[app_id="firefox-esr"] focus' >>"$log" 2>&1
  printf 'link-%s.html\n' "$i" >"$FB_ROOT/www/next.txt"
  if ! fbs_press_return "$i" "$starts" "$n" focused_title keys -k Return; then
    fb_fail "link $i: $FBS_WHY; the windows: $(window_names)"
    return 1
  fi
  if ! FB_WAIT=30 fbd_wait_for_lines "$starts" "$n"; then
    fb_fail "link $i: Firefox did not start the handler (the focused window: \"$(focused_title)\")"
    given=""
    return 1
  fi
  given=$(sed -n "${n}p" "$starts")
}

# 1. The recording file manager: the token, as Firefox gives it.
if follow 0; then
  token=$(fbs_token_of "$given")
  fb_log "Firefox gave the handler XDG_ACTIVATION_TOKEN and DESKTOP_STARTUP_ID: $given"
  fbs_expect_show_items "as installed" "$fm_record" 1 "${files[0]}" "$token"
fi
# GTK launchers hand on a token for an entry that asks for startup
# notification; GLib reads the entry afresh for each launch.
cp -p -- "$entry" "$FB_ROOT/entry.installed" || fb_die "cannot keep $entry"
printf 'StartupNotify=true\n' >>"$entry"
if follow 1; then
  token=$(fbs_token_of "$given")
  fb_log "with StartupNotify=true, Firefox gave: $given"
  [[ $token =~ ^[[:print:]]+$ ]] || fb_fail "with StartupNotify=true: no token for the handler ($given)"
  fbs_expect_show_items "StartupNotify=true" "$fm_record" 2 "${files[1]}" "$token"
fi
cp -p -- "$FB_ROOT/entry.installed" "$entry" || fb_die "cannot put $entry back"
fb_end_pid "$fm_pid"

# selected_on_wayland PATH: Ctrl+C in the focused window names exactly PATH.
selected_on_wayland() {
  keys -M ctrl -k c -m ctrl
  [ "$(fbs_clipboard_paths)" = "$1" ]
}

# reveal_in NAME APP_ID I: the bus starts NAME for link I; its window must
# get the focus.
reveal_in() {
  local name=$1 app_id=$2 i=$3
  follow "$i" || return 1
  if ! fb_wait_until 60 focused_is "$app_id"; then
    fb_fail "$name: no window of $app_id has the focus (focused: $(focused_app))"
    return 1
  fi
  fb_log "ok $name: the bus started it for ${files[i]##*/}, and its window has the focus"
}

# end_app APP_ID: ends the processes of the windows of APP_ID, by pid.
end_app() {
  local pid
  for pid in $(fbs_as_user swaymsg -t get_tree 2>/dev/null | /usr/bin/python3 -c '
import json, sys
def walk(n):
    if n.get("app_id") == sys.argv[1] and n.get("pid"):
        print(n["pid"])
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))' "$1" | sort -u); do
    fb_track_pid "$pid" && fb_end_pid "$pid"
  done
}

# 2. Real file managers, each started by the bus for the link.
# "Copy FolderBeacon link" from the selection's context menu, chosen by its
# label: the Wayland clipboard must then hold exactly the link
# folderbeacon-link prints for the file.
copy_by_action() {
  local want
  want=$("$link_app" -- "$1") || { fb_fail "folderbeacon-link $1 failed"; return 1; }
  printf 'before the action' | fbs_as_user timeout 5 wl-copy
  keys -M shift -k F10 -m shift
  if ! fbs_as_user timeout 60 /usr/bin/python3 "$menu_choose" "Copy FolderBeacon link" 2>>"$log"; then
    fb_fail "Thunar: no \"Copy FolderBeacon link\" in the context menu ($(tail -n 1 "$log"))"
    keys -k Escape
    return 1
  fi
  link_copied() { [ "$(fbs_as_user timeout 5 wl-paste -n 2>>"$log")" = "$want" ]; }
  if fb_wait_until 20 link_copied; then
    fb_log "ok Thunar: it shows ${1##*/} selected: \"Copy FolderBeacon link\" copied $want"
  else
    fb_fail "Thunar: after the action the clipboard holds $(fbs_as_user timeout 5 wl-paste -n 2>&1 | head -c 300)"
  fi
}

# Thunar (GTK 3) takes no Ctrl+C that wtype types under sway; the action,
# which copies the link of what is selected, shows the selection instead.
reveal_in Thunar Thunar 2 && copy_by_action "${files[2]}"
end_app Thunar
rm -f -- "$FB_ROOT/services/org.xfce.Thunar.FileManager1.service" && cp -- "$services/org.freedesktop.FileManager1.service" "$FB_ROOT/services/" ||
  fb_die "cannot swap the service files"
fbs_as_user gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.ReloadConfig >>"$log" 2>&1 || fb_die "the bus did not reload its services"
if reveal_in "GNOME Files" org.gnome.Nautilus 3; then
  if fb_wait_until 20 selected_on_wayland "${files[3]}"; then
    fb_log "ok GNOME Files: it shows ${files[3]##*/} selected"
  else
    fb_fail "GNOME Files: the selection is $(fbs_clipboard_paths | head -c 300)"
  fi
fi
end_app org.gnome.Nautilus

# 3. folderbeacon-link --copy on the Wayland clipboard.
want=$("$link_app" -- "${files[3]}") || fb_die "folderbeacon-link failed"
out=$(fbs_as_user "$link_app" --copy -- "${files[3]}" 2>&1)
fb_expect_eq "folderbeacon-link --copy: output" "$out" "$want"
fb_expect_eq "folderbeacon-link --copy: wl-paste" "$(fbs_as_user timeout 5 wl-paste -n 2>&1)" "$want"

fb_log "$((SECONDS - started)) s"
fb_finish
