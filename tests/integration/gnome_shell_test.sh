#!/usr/bin/env bash
# GNOME Shell on Wayland, end to end: the shell headless (no XWayland) run by
# a desktop user who is not root (nobody when the test runs as root, else the
# caller), a private session bus, the handler installed by --install in a
# throwaway HOME, and Firefox ESR as a Wayland client (MOZ_ENABLE_WAYLAND=1) on
# a page served from 127.0.0.1. The link on the page has the keyboard focus and
# is followed with Return, typed through org.gnome.Mutter.RemoteDesktop; the
# focused window is read from the shell (org.gnome.Shell.Eval, unsafe mode).
#
#   1. The recording file manager (filemanager_service.py) owns the bus name:
#      ShowItems names the file exactly and carries, as its startup id, the
#      launch token that GNOME Shell made for Firefox (`<uuid>_TIME0`).
#   2. Thunar, then GNOME Files, each started by the bus: cold (the link
#      starts it), then warm in the same folder after the user typed in
#      Firefox. Thunar's window has the focus both times; GNOME Files 43,
#      which ignores the id, has it cold, and warm is only logged (behind,
#      with its "… is ready" notification). Ctrl+C in the window puts exactly
#      the file's URI on the clipboard.
#   After every link, no startup sequence of the shell is left 5 s after
#   Return (the shell would keep an unused one 15 s or more).
#   3. xdg-desktop-portal with the GNOME backend (xdg-desktop-portal-gnome,
#      the only backend in a portal folder the test controls, started by the
#      bus): OpenURI of a link with an activation token, as a sandboxed
#      browser calls it, starts the handler with no chooser (no new window),
#      the handler gets the token as XDG_ACTIVATION_TOKEN, and ShowItems
#      carries it. It runs right after 1., with the recording file manager.
#
# With FOLDERBEACON_SCREENSHOTS=DIR, a screenshot of the desktop with Thunar
# showing the file goes to DIR/gnome-shell.png.
#
#   bash tests/integration/gnome_shell_test.sh build/folderbeacon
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
fb_setup "${1:?usage: gnome_shell_test.sh PATH_TO_FOLDERBEACON}"

services=/usr/share/dbus-1/services
portal=/usr/libexec/xdg-desktop-portal
tools=(gnome-shell dbus-daemon gdbus xdg-mime firefox-esr thunar nautilus timeout "$portal"
  /usr/libexec/xdg-desktop-portal-gnome)
[ "$(id -u)" = 0 ] && tools+=(setpriv)
fbd_require_tools "${tools[@]}"
for f in org.xfce.Thunar.FileManager1.service org.freedesktop.FileManager1.service \
  org.freedesktop.portal.Desktop.service org.freedesktop.impl.portal.desktop.gnome.service \
  org.freedesktop.impl.portal.PermissionStore.service; do
  [ -f "$services/$f" ] || fbd_require_tools "$services/$f"
done
[ -f /usr/share/xdg-desktop-portal/portals/gnome.portal ] ||
  fbd_require_tools /usr/share/xdg-desktop-portal/portals/gnome.portal
started=$SECONDS

fbd_desktop_env
# GTK 4 draws with cairo: there is no GPU, and GNOME Files is started by the
# bus, with the bus's environment.
export BROWSER=false GSK_RENDERER=cairo
fbs_become_user
fb_link_limit_on
log=$FB_LOG/desktop.log
# The portal and its GNOME backend, started by the bus, get the shell's
# display through the bus's environment.
fbd_portal gnome "$FB_ROOT/portal-services"
fbs_start_bus "$services/org.xfce.Thunar.FileManager1.service" "$FB_ROOT"/portal-services/*.service
fbs_start_gnome_shell
fb_log "GNOME Shell on $WAYLAND_DISPLAY after $((SECONDS - started)) s"

fm_record=$XDG_RUNTIME_DIR/showitems.jsonl
fbs_start_recorder "$fm_record"
fm_pid=$FBS_PID

# The handler as --install leaves it; only the file the launcher runs is a
# wrapper that notes the ids it was given, one line a start.
starts=$XDG_RUNTIME_DIR/handler-starts
fbs_install_launcher "$starts"

docs=$HOME/Documents
files=("$docs/Reports/Q3 report.txt" "$docs/Plans/Q1, plan.txt" "$docs/Plans/Q2 plan.txt"
  "$docs/Minutes/March.txt" "$docs/Minutes/April.txt")
for f in "${files[@]}"; do
  fbs_as_user mkdir -p "${f%/*}" && fbs_as_user touch "$f" "${f%/*}/neighbour.txt" || fb_die "cannot create $f"
done
fbs_link_pages "$FB_ROOT/www" "${files[@]}"
# shellcheck disable=SC2119  # the profile alone lets the links through
fbs_start_firefox
# Firefox's page, with its window named by the page's title.
title_shown() { fbs_shell_eval 'global.get_window_actors().map(a => a.meta_window.get_title()).join("|")' | grep -q "$1"; }
fb_wait_until 120 title_shown "FB link 0" || fb_die "Firefox did not show the page: $(tail -n 5 "$FB_LOG/firefox.log")"
fb_log "Firefox shows the page after $((SECONDS - started)) s"

focus_firefox() {
  fbs_shell_eval 'global.get_window_actors().map(a => a.meta_window).filter(w => w.get_wm_class() == "firefox-esr")
    .forEach(w => w.activate(global.get_current_time()))' >/dev/null
  _firefox_focused() { [ "$(fbs_shell_focus)" = firefox-esr ]; }
  fb_wait_until 10 _firefox_focused
}
no_sequences() { [ -z "$(fbs_shell_sequences)" ]; }

focused_title() {
  fbs_shell_eval 'global.display.focus_window ? global.display.focus_window.get_title() : ""' | tr -d '"'
}
# Shifts, then Return: the keys before the link are the user's typing.
type_return() { fbs_shell_keys Return >>"$log" 2>&1; }

# follow I: shows page I in Firefox, types there a moment (as a user does)
# and follows its link with Return; the handler must start. Leaves the ids
# the handler was given in given; watches the startup sequences. The links
# come at a person's pace (fbs_press_return): the limit on links is on, as
# a desktop user has it.
follow() {
  local i=$1 n
  n=$(($(wc -l <"$starts") + 1))
  fb_wait_until 30 no_sequences || fb_log "link $i: startup sequences before the link: $(fbs_shell_sequences | tr '\n' ' ')"
  focus_firefox || fb_log "link $i: Firefox does not have the focus ($(fbs_shell_focus))"
  printf 'link-%s.html\n' "$i" >"$FB_ROOT/www/next.txt"
  # The watcher starts just before the key, once the page is ready.
  page_ready() { fbs_page_ready "$(focused_title)" "$1"; }
  fb_wait_until 30 page_ready "$i" && watch_sequences
  if ! fbs_press_return "$i" "$starts" "$n" focused_title type_return; then
    fb_fail "link $i: $FBS_WHY"
    return 1
  fi
  if ! FB_WAIT=30 fbd_wait_for_lines "$starts" "$n"; then
    fb_fail "link $i: Firefox did not start the handler (the focused window: \"$(focused_title)\")"
    given=""
    return 1
  fi
  given=$(sed -n "${n}p" "$starts")
}

# watch_sequences: in the background, notes in $watch when a startup
# sequence first shows and when none is left after that (seconds since the
# epoch, one line each); gives up when none has shown for 10 s, or after 30 s.
watch=$FB_ROOT/sequences
watch_sequences() {
  : >"$watch"
  (
    seen=0
    start=$SECONDS
    while [ $((SECONDS - start)) -lt 30 ]; do
      now=$(date +%s.%N)
      if [ -n "$(fbs_shell_sequences)" ]; then
        [ "$seen" = 0 ] && printf '%s\n' "$now" >>"$watch"
        seen=1
      elif [ "$seen" = 1 ]; then
        printf '%s\n' "$now" >>"$watch"
        exit 0
      elif [ $((SECONDS - start)) -ge 10 ]; then
        exit 0
      fi
      sleep 0.2
    done
  ) &
  watcher=$!
}

# sequences_end WHAT: the sequence that the link started is gone within 5 s.
# One that a file manager ends at once (Thunar) may live less than a look.
sequences_end() {
  local span
  wait "$watcher"
  case $(wc -l <"$watch") in
    0)
      if [ -z "$(fbs_shell_sequences)" ]; then
        fb_log "ok $1: no startup sequence lasted long enough to be seen"
      else
        fb_fail "$1: a startup sequence showed late: $(fbs_shell_sequences | tr '\n' ' ')"
      fi
      return
      ;;
    1)
      fb_fail "$1: the startup sequence did not end within 30 s"
      return
      ;;
  esac
  span=$(awk 'NR == 1 { a = $1 } NR == 2 { printf "%.1f", $1 - a }' "$watch")
  if awk -v s="$span" 'BEGIN { exit !(s <= 5) }'; then
    fb_log "ok $1: the startup sequence ended ${span} s after it began"
  else
    fb_fail "$1: the startup sequence lasted ${span} s"
  fi
}

uri_of() { printf 'file://%s' "$(fb_percent_encode "$1")"; }
recorded() { [ "$(wc -l <"$fm_record")" -ge "$1" ]; }

# 1. The recording file manager: the launcher's token, exactly.
if follow 0; then
  token=${given#* }
  fb_log "Firefox gave the handler XDG_ACTIVATION_TOKEN and DESKTOP_STARTUP_ID: $given"
  [[ $token =~ ^[0-9a-f-]+_TIME[0-9]+$ ]] || fb_fail "the launcher gave no GNOME Shell token: $given"
  if fb_wait_until 20 recorded 1; then
    uri=$(uri_of "${files[0]}")
    fb_expect_eq "recording file manager: ShowItems" "$(sed -n 1p "$fm_record")" \
      "$(printf '{"method":"ShowItems","uris":["%s"],"startup":"%s"}' "$uri" "$token")"
  else
    fb_fail "no ShowItems arrived"
  fi
  sequences_end "recording file manager"
fi

# 3. The portal, as a sandboxed browser calls it, with an activation token.
# The options are typed: the call starts the portal, and gdbus may not have
# its introspection yet (an untyped {} then goes out as a string).
windows() { fbs_shell_eval 'global.get_window_actors().map(a => a.meta_window.get_wm_class()).sort().join(" ")'; }
portal_token=folderbeacon-test-$RANDOM
n=$(($(wc -l <"$starts") + 1))
windows_before=$(windows)
fbs_as_user timeout 30 gdbus call --session --dest org.freedesktop.portal.Desktop \
  --object-path /org/freedesktop/portal/desktop --method org.freedesktop.portal.OpenURI.OpenURI \
  "''" "'$(fb_link_url "${files[0]}")'" "@a{sv} {'activation_token': <'$portal_token'>}" >>"$log" 2>&1 ||
  fb_fail "OpenURI call failed: $(tail -n 1 "$log")"
if FB_WAIT=30 fbd_wait_for_lines "$starts" "$n"; then
  fb_expect_eq "portal: XDG_ACTIVATION_TOKEN and DESKTOP_STARTUP_ID of the handler" "$(sed -n "${n}p" "$starts")" \
    "$portal_token -"
  if fb_wait_until 20 recorded 2; then
    fb_expect_eq "portal: ShowItems" "$(sed -n 2p "$fm_record")" \
      "$(printf '{"method":"ShowItems","uris":["%s"],"startup":"%s"}' "$(uri_of "${files[0]}")" "$portal_token")"
  else
    fb_fail "portal: no ShowItems arrived"
  fi
else
  fb_fail "portal: OpenURI did not start the handler"
fi
windows_after=$(windows)
[ "$windows_after" = "$windows_before" ] || fb_fail "portal: windows before $windows_before, after $windows_after"
# The portal offers OpenURI only with a backend that can choose an
# application; the one it found is GNOME's.
fb_expect_eq "portal: the GNOME backend has its name on the bus" "$(fbs_as_user timeout 10 gdbus call --session \
  --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner \
  org.freedesktop.impl.portal.desktop.gnome 2>&1)" "(true,)" &&
  fb_log "ok portal: GNOME's backend runs"
fb_end_pid "$fm_pid"

# selected PATH: Ctrl+C in the focused window puts exactly PATH's URI on the
# clipboard, as the shell reads it.
selected() {
  fbs_shell_keys ctrl+c >>"$log" 2>&1
  fbs_shell_eval 'global._fbClip = null; imports.gi.St.Clipboard.get_default().get_content(
    imports.gi.St.ClipboardType.CLIPBOARD, "text/uri-list", (c, b) => { global._fbClip = b ? new TextDecoder().decode(b.get_data()) : ""; })' >/dev/null
  _clip_read() { [ "$(fbs_shell_eval 'global._fbClip')" != null ]; }
  fb_wait_until 5 _clip_read
  # The file managers leave "," as it is (a sub-delimiter needs no escape).
  local want
  want=$(uri_of "$1")
  [ "$(fbs_shell_eval 'global._fbClip.trim()' | tr -d '"')" = "${want//%2C/,}" ]
}

# reveal NAME CLASS I MUST: link I; the window of CLASS must have the focus
# when MUST is "front", else where it ends is logged.
results=()
reveal() {
  local name=$1 class=$2 i=$3 must=$4 where
  follow "$i" || return 1
  sequences_end "$name"
  focused_is() { [ "$(fbs_shell_focus)" = "$class" ]; }
  if fb_wait_until 30 focused_is; then where=front; else where="behind (focused: $(fbs_shell_focus))"; fi
  results+=("$name: $where")
  fb_log "$name, link $i: the window is $where"
  if [ "$where" = front ]; then
    if fb_wait_until 20 selected "${files[i]}"; then
      fb_log "ok $name: it shows ${files[i]##*/} selected"
    else
      fb_fail "$name: the selection is $(fbs_shell_eval 'global._fbClip')"
    fi
  elif [ "$must" = front ]; then
    fb_fail "$name: its window is $where"
  fi
}

reveal "Thunar, cold" Thunar 1 front
reveal "Thunar, warm, same folder" Thunar 2 front
if [ -n "${FOLDERBEACON_SCREENSHOTS:-}" ]; then
  fbs_shell_screenshot "$HOME/gnome-shell.png" && cp -- "$HOME/gnome-shell.png" "$FOLDERBEACON_SCREENSHOTS/" ||
    fb_fail "no screenshot"
fi
fbs_end_app Thunar
rm -f -- "$FB_ROOT/services/org.xfce.Thunar.FileManager1.service" && cp -- "$services/org.freedesktop.FileManager1.service" "$FB_ROOT/services/" ||
  fb_die "cannot swap the service files"
fbs_as_user gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.ReloadConfig >>"$log" 2>&1 || fb_die "the bus did not reload its services"
reveal "GNOME Files, cold" org.gnome.Nautilus 3 front
reveal "GNOME Files, warm, same folder" org.gnome.Nautilus 4 any
fbs_end_app org.gnome.Nautilus

fb_log "GNOME Shell, warm file manager used before; where the revealed window ends:"
for r in "${results[@]}"; do fb_log "  $r"; done
fb_log "$((SECONDS - started)) s"
fb_finish
