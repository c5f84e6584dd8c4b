#!/usr/bin/env bash
# KDE Plasma's compositor, end to end: KWin headless (no XWayland) run by a
# desktop user who is not root (nobody when the test runs as root, else the
# caller), a private session bus, the handler installed by --install in a
# throwaway HOME, and Firefox ESR as a Wayland client on a page served from
# 127.0.0.1. The link on the page has the keyboard focus and is followed with
# Return, typed through KWin's fake input (kwin_lib.sh).
#
#   1. The recording file manager (filemanager_service.py) owns the bus name:
#      with the entry as --install writes it (it asks for startup
#      notification), Firefox must give the handler a KWin token, and ShowItems
#      names the file exactly and carries that token.
#   2. Dolphin, then Thunar, each started by the bus: cold (the first link
#      starts it) and warm, same folder (the user has used the file manager's
#      window, went back to Firefox and follows a link to the same folder).
#      Each time the file manager's window must be KWin's active window and
#      show exactly the file selected (Ctrl+C, read back with wl-paste).
#   3. xdg-desktop-portal with the KDE backend (the only one in a portal
#      folder the test controls): OpenURI with an activation token starts the
#      handler without a chooser, and ShowItems carries that token.
#
# No launch feedback that KWin announces (kwin_client feedback: what the busy
# cursor and the task bar show) may last more than 5 s.
#
# Return goes once Firefox is KWin's active window and its caption, the
# page's title, says the page has loaded with its link focused; KWin's fake
# input drops a key now and then, and one the page did not see goes once more
# (fbs_press_return). The limit on links is on, and the links come at a
# person's pace.
#
#   bash tests/integration/kwin_test.sh build/folderbeacon
#
# For measuring: FOLDERBEACON_STARTUP_NOTIFY=0 runs 2. with an entry without
# StartupNotify, so that Firefox hands on no token; where each window ended
# (front, or behind asking for attention) is then only logged.
# FB_KWIN_CLIENT: the test client (ctest sets it). FOLDERBEACON_SCREENSHOT_DIR:
# keeps kwin-dolphin.png (Dolphin showing the file, over Firefox).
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
# shellcheck source=tests/integration/kwin_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/kwin_lib.sh"
fb_setup "${1:?usage: kwin_test.sh PATH_TO_FOLDERBEACON}"
shots=${FOLDERBEACON_SCREENSHOT_DIR:-}
[ -z "$shots" ] || shots=$(realpath -m -- "$shots")

services=/usr/share/dbus-1/services
portal=/usr/libexec/xdg-desktop-portal
# The KDE backend lives in an architecture's libexec folder; its service file
# names it.
backend=$(sed -n 's/^Exec=//p' "$services/org.freedesktop.impl.portal.desktop.kde.service" 2>/dev/null)
backend=${backend:-xdg-desktop-portal-kde}
tools=(firefox-esr dolphin thunar wl-paste xdg-mime "$portal" "$backend")
[ "$(id -u)" = 0 ] && tools+=(setpriv)
fbd_require_tools "${tools[@]}"
fbk_require_tools
for f in org.kde.dolphin.FileManager1.service org.xfce.Thunar.FileManager1.service \
  org.freedesktop.portal.Desktop.service org.freedesktop.impl.portal.desktop.kde.service \
  org.freedesktop.impl.portal.PermissionStore.service; do
  [ -f "$services/$f" ] || fbd_require_tools "$services/$f"
done
[ -f /usr/share/xdg-desktop-portal/portals/kde.portal ] || fbd_require_tools /usr/share/xdg-desktop-portal/portals/kde.portal
started=$SECONDS

fbd_desktop_env
# The portal picks its backend from the portal files in XDG_DESKTOP_PORTAL_DIR
# and the desktop's name; the folder holds KDE's alone.
portals=$FB_ROOT/portals
mkdir -p "$portals" && cp /usr/share/xdg-desktop-portal/portals/kde.portal "$portals/" || fb_die "cannot make $portals"
export BROWSER=false XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland \
  XDG_DESKTOP_PORTAL_DIR=$portals
fbs_become_user
fb_link_limit_on
log=$FB_LOG/desktop.log

# Services activated by the bus get the bus's environment, which is this
# one: the Wayland display too, once KWin is up.
portal_services=()
for s in org.freedesktop.portal.Desktop org.freedesktop.impl.portal.desktop.kde \
  org.freedesktop.impl.portal.PermissionStore; do
  grep -v '^SystemdService=' "$services/$s.service" >"$FB_ROOT/$s.service" || fb_die "no D-Bus service file for $s"
  portal_services+=("$FB_ROOT/$s.service")
done
export WAYLAND_DISPLAY=fb-kwin
fbs_start_bus "$services/org.kde.dolphin.FileManager1.service" "${portal_services[@]}"
fbk_start
fbk_feedback_start

fm_record=$XDG_RUNTIME_DIR/showitems.jsonl
fbs_start_recorder "$fm_record"
fm_pid=$FBS_PID

# The handler as --install leaves it; only the file the launcher runs is a
# wrapper that notes the tokens it was given, one line a start.
entry=$XDG_DATA_HOME/applications/folderbeacon.desktop
starts=$XDG_RUNTIME_DIR/handler-starts
fbs_install_launcher "$starts"
cp -p -- "$entry" "$FB_ROOT/entry.installed" || fb_die "cannot keep $entry"

docs=$HOME/Documents
files=("$docs/Reports/Q3 report.txt" "$docs/Plans/Q1, plan.txt"
  "$docs/Plans/Q2 plan.txt" "$docs/Minutes/March.txt" "$docs/Minutes/April.txt")
for f in "${files[@]}"; do
  fbs_as_user mkdir -p "${f%/*}" && fbs_as_user touch "$f" "${f%/*}/neighbour.txt" || fb_die "cannot create $f"
done

# One page a file, its one link focused. The link is small: a click into a
# page whose link fills the view would follow it again.
fbs_link_pages "$FB_ROOT/www" "${files[@]}"
fbs_start_firefox --policy
fb_wait_until 120 fbk_caption_seen "FB link 0" ||
  fb_die "Firefox did not show the page: $(tail -n 5 "$FB_LOG/firefox.log")"
fb_log "Firefox shows the page after $((SECONDS - started)) s"

# follow I: the user goes back to Firefox, which shows page I, and follows its
# link with Return; the handler must start. Leaves the tokens the handler was
# given in given ("XDG_ACTIVATION_TOKEN DESKTOP_STARTUP_ID", "-" for unset),
# and the window events so far in events_before. The links come at a
# person's pace (fbs_press_return): the limit on links is on, as a desktop
# user has it.
active_title() { fbk_active_caption; }
follow() {
  local i=$1 n
  n=$(($(wc -l <"$starts") + 1))
  fbk_activate firefox-esr
  if ! fb_wait_until 20 fbk_active_is firefox-esr; then
    fb_fail "link $i: Firefox did not become the active window ($(fbk_active))"
    return 1
  fi
  printf 'link-%s.html\n' "$i" >"$FB_ROOT/www/next.txt"
  events_before=$(fbk_events)
  if ! fbs_press_return "$i" "$starts" "$n" active_title fbk_keys Return; then
    fb_fail "link $i: $FBS_WHY; active: $(fbk_active)"
    return 1
  fi
  if ! FB_WAIT=30 fbd_wait_for_lines "$starts" "$n"; then
    fb_fail "link $i: Firefox did not start the handler (its window: \"$(active_title)\")"
    given=""
    return 1
  fi
  given=$(sed -n "${n}p" "$starts")
}

# 1. The recording file manager: the token, as Firefox gives it for the entry
# as --install writes it.
if follow 0; then
  token=$(fbs_token_of "$given")
  fb_log "Firefox gave the handler XDG_ACTIVATION_TOKEN and DESKTOP_STARTUP_ID: $given"
  [[ $token =~ ^kwin-[0-9]+$ ]] || fb_fail "no KWin token for the handler ($given)"
  fbs_expect_show_items "the recording file manager" "$fm_record" 1 "${files[0]}" "$token"
fi
fb_end_pid "$fm_pid"

# selected PATH: Ctrl+C in the active window names exactly PATH. Every link
# names a file of its own, so what an earlier step left on the clipboard never
# passes (nothing is put there first: wl-copy would leave its buffer in /tmp).
selected() {
  fbk_keys ctrl+c
  [ "$(fbs_clipboard_paths)" = "$1" ]
}

# reveal_in NAME CLASS I HOW: follows link I; the window of CLASS must become
# the active window and show the file selected. HOW (cold, warm) is for the log.
reveal_in() {
  local name=$1 class=$2 i=$3 how=$4 since
  follow "$i" || return 1
  since=$events_before
  if ! fb_wait_until 60 fbk_active_is "$class"; then
    fbk_attention_since "$since" "$class" && fb_log "$name, $how: its window asked for attention"
    if [ "$notify" = 0 ]; then
      fb_log "$name, $how: behind (active: $(fbk_active)); Firefox gave $given"
    else
      fb_fail "$name, $how: its window is not the active one (active: $(fbk_active)); Firefox gave $given"
    fi
    return 1
  fi
  local window="a new window"
  _fbk_window_events | tail -n +"$((since + 1))" | grep -q "^added $class " || window="the window it had"
  if fb_wait_until 20 selected "${files[i]}"; then
    fb_log "ok $name, $how: $window is the active one, ${files[i]##*/} selected; Firefox gave $given"
  else
    fb_fail "$name, $how: the selection is $(fbs_clipboard_paths | head -c 300)"
  fi
}

# end_file_manager CLASS: ends the processes of CLASS's windows and the owner
# of the file manager's bus name, by pid.
end_file_manager() {
  local pid out
  out=$(fbs_as_user timeout 5 gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.FileManager1 2>/dev/null)
  for pid in $(fbk_pids_of "$1") $(sed -n 's/^(uint32 \([0-9]*\),)$/\1/p' <<<"$out"); do
    [ -n "${FB_PID_START[$pid]:-}" ] || fb_track_pid "$pid" 2>/dev/null
    fb_end_pid "$pid"
  done
}

# 2. Dolphin, then Thunar, each started by the bus for a link (cold), then a
# second link to the same folder after the user has used the window (warm).
notify=${FOLDERBEACON_STARTUP_NOTIFY:-1}
if [ "$notify" = 0 ]; then
  grep -v '^StartupNotify=' "$FB_ROOT/entry.installed" >"$entry" || fb_die "cannot write $entry"
fi
reveal_in Dolphin org.kde.dolphin 1 cold && [ -n "$shots" ] &&
  { fbk_screenshot "$shots/kwin-dolphin.png" || fb_fail "no screenshot of Dolphin: $(tail -n 3 "$FB_LOG/spectacle.log")"; }
reveal_in Dolphin org.kde.dolphin 2 "warm, same folder"
end_file_manager org.kde.dolphin
rm -f -- "$FB_ROOT/services/org.kde.dolphin.FileManager1.service" &&
  cp -- "$services/org.xfce.Thunar.FileManager1.service" "$FB_ROOT/services/" || fb_die "cannot swap the service files"
fbs_as_user gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.ReloadConfig >>"$log" 2>&1 || fb_die "the bus did not reload its services"
reveal_in Thunar Thunar 3 cold
reveal_in Thunar Thunar 4 "warm, same folder"
end_file_manager Thunar

# 3. The portal, as a sandboxed browser calls it, with an activation token.
portal_record=$XDG_RUNTIME_DIR/showitems-portal.jsonl
fbs_start_recorder "$portal_record"
fm_record=$portal_record
portal_token=folderbeacon-test-$RANDOM
n=$(($(wc -l <"$starts") + 1))
events_before=$(fbk_events)
fb_pace_link
fbs_as_user timeout 30 gdbus call --session --dest org.freedesktop.portal.Desktop \
  --object-path /org/freedesktop/portal/desktop --method org.freedesktop.portal.OpenURI.OpenURI \
  "''" "'$(fb_link_url "${files[0]}")'" "{'activation_token': <'$portal_token'>}" >>"$log" 2>&1 ||
  fb_fail "OpenURI call failed: $(tail -n 1 "$log")"
if FB_WAIT=30 fbd_wait_for_lines "$starts" "$n"; then
  line=$(sed -n "${n}p" "$starts")
  fb_expect_eq "portal: XDG_ACTIVATION_TOKEN and DESKTOP_STARTUP_ID of the handler" "$line" "$portal_token -"
  fbs_expect_show_items "portal" "$fm_record" 1 "${files[0]}" "$portal_token"
else
  fb_fail "portal: OpenURI did not start the handler"
fi
if _fbk_window_events | tail -n +"$((events_before + 1))" | grep -q '^added '; then
  fb_fail "portal: a window appeared: $(_fbk_window_events | tail -n +"$((events_before + 1))" | grep '^added ')"
else
  fb_log "ok portal (KDE backend): no chooser, the handler got the token, and ShowItems carries it"
fi

# No launch that KWin announced (the busy cursor, the task bar's entry) may
# stay open more than 5 s after it began.
lingering=$(awk -v now="$(date +%s.%N)" '
  $2 == "activation" { began[$3] = $1 }
  $2 == "app_id" { name[$3] = $4 }
  $2 == "finished" { ended[$3] = $1 }
  END { for (n in began) { end = (n in ended) ? ended[n] : now; if (end - began[n] > 5) printf "\"%s\" (%.1f s) ", name[n], end - began[n] } }' "$FBK_FEEDBACK")
[ -z "$lingering" ] || fb_fail "KWin's launch feedback lasted more than 5 s: $lingering"
fb_log "KWin's launch feedback: $(grep -vc ' ready$' "$FBK_FEEDBACK") events"
fb_log "$((SECONDS - started)) s"
fb_finish
