#!/usr/bin/env bash
# The road of sandboxed browsers (Flatpak, Snap): a link handed to
# xdg-desktop-portal's org.freedesktop.portal.OpenURI.OpenURI, which starts
# the host's handler of the scheme. The real portal and its GTK backend
# (xdg-desktop-portal-gtk) run on a private session bus by D-Bus activation
# (XDG_CURRENT_DESKTOP=GNOME) on an X server (Xvfb); the recording file
# manager owns FileManager1. This proves the GTK backend: the portal reads a
# folder of portal files that holds only gtk.portal (fbd_portal_gtk), so the
# GNOME or KDE backend installed beside it changes nothing, and the chooser
# of 1 must come from the GTK backend.
#
# 1. An installation without the desktop database listing the handler (as
#    --install left it before it ran update-desktop-database): --check says
#    what to run, and the portal shows its "Open With…" chooser with no
#    application in it instead of opening the link.
# 2. After the command that --check names: the portal starts the handler at
#    once, without a dialog, and ShowItems names the file exactly (the
#    link's %25 escapes survive the road).
# 3. --uninstall leaves nothing in the database that claims the scheme.
#
#   bash tests/browsers/portal_test.sh build/folderbeacon
#
# FOLDERBEACON_SCREENSHOT_DIR: keeps portal-no-apps.png (the chooser of 1).
# Exit status: 0 passed, 1 failed, 2 broken set-up, 77 skipped (a tool is
# missing and CI is not set).
# shellcheck disable=SC2317  # predicates run through fb_wait_until
set -u
exec </dev/null

here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=tests/integration/lib.sh
source "$here/../integration/lib.sh"
# shellcheck source=tests/integration/desktop_lib.sh
source "$here/../integration/desktop_lib.sh"
# shellcheck source=tests/browsers/browser_lib.sh
source "$here/browser_lib.sh"
fb_setup "${1:?usage: portal_test.sh PATH_TO_FOLDERBEACON}"
shots=${FOLDERBEACON_SCREENSHOT_DIR:-$FB_ROOT/screenshots}
shots=$(realpath -m -- "$shots")

portal=/usr/libexec/xdg-desktop-portal
backend=/usr/libexec/xdg-desktop-portal-gtk
fbd_require_tools Xvfb xdotool dbus-daemon gdbus gio xdg-mime xdg-open update-desktop-database python3 \
  "$portal" "$backend"
started=$SECONDS

fbd_desktop_env
export PATH=$FBD_SYSTEM_PATH
export BROWSER=false
export XDG_CURRENT_DESKTOP=GNOME
fb_start_x

# A bus that can start exactly the portal, its GTK backend and the
# permission store. Activated services inherit this environment: the X
# display, the throwaway HOME and XDG dirs, the portal's own folder.
services=$FB_ROOT/services
fbd_portal_gtk "$services"
fb_start_bus "$services"
if command -v dbus-update-activation-environment >/dev/null; then
  timeout 10 dbus-update-activation-environment --all >>"$FB_LOG/portal.log" 2>&1
fi
fb_start_file_manager --times "$FB_LOG/showitems.times"

# track_service NAME: the process that owns NAME on the bus is ended by PID
# at the end, like everything this test starts.
track_service() {
  local out pid
  out=$(timeout 5 gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID "$1" 2>/dev/null) || return 0
  pid=$(sed -n 's/^(uint32 \([0-9]*\),)$/\1/p' <<<"$out")
  [ -n "$pid" ] && [ -z "${FB_PID_START[$pid]:-}" ] && fb_track_pid "$pid"
}

fb_link_limit_on
fbb_install_timed "$FB_ROOT/Folder Beacon"
apps=$XDG_DATA_HOME/applications
folder="$HOME/Shared reports"
name="Q3 report, Zürich.txt"
mkdir -p "$folder" && : >"$folder/$name" || fb_die "cannot create $folder"
link=$(fb_link_url "$folder/$name")
uri=file://$(fb_percent_encode "$folder/$name")
want=$(printf '{"method":"ShowItems","uris":["%s"],"startup":""}' "${uri//%2C/,}")

# open_uri LINK: OpenURI as a sandboxed application calls it (no parent
# window, no options); the call returns a request handle at once. The
# options are typed: gdbus learns the types from the portal's introspection,
# and the first call, which starts the portal, may not wait for it (an
# untyped {} then goes out as a string, which the portal refuses). The limit
# on links is on, as a desktop user has it, and the links come at a person's
# pace (fb_pace_link), so that it holds none back.
open_uri() {
  fb_pace_link
  date +%s.%N >"$FB_LOG/openuri.time"
  timeout 30 gdbus call --session --dest org.freedesktop.portal.Desktop \
    --object-path /org/freedesktop/portal/desktop --method org.freedesktop.portal.OpenURI.OpenURI \
    "''" "'$1'" '@a{sv} {}' >>"$FB_LOG/portal.log" 2>&1 || fb_fail "OpenURI call failed: $(tail -n 1 "$FB_LOG/portal.log")"
  track_service org.freedesktop.portal.Desktop
  track_service org.freedesktop.impl.portal.desktop.gtk
  track_service org.freedesktop.impl.portal.PermissionStore
}
chooser_shown() { fbb_window '^Open With' >/dev/null; }
has_owner() {
  [ "$(timeout 5 gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null)" = "(true,)" ]
}
no_chooser_shown() { ! chooser_shown; }
records() { wc -l <"$FB_FM_RECORD"; }
recorded() { [ "$(records)" -ge "$1" ]; }

# 1. The database does not list the handler.
rm -f "$apps/mimeinfo.cache"
fbd_run "$FBB_APP" --check
note=$(grep -F 'The desktop database does not list folderbeacon.desktop' "$FB_STDOUT" | sed 's/^ *- //')
fix=${note#*Run: }
if [ -z "$note" ] || [ "$fix" = "$note" ]; then
  fb_fail "--check without the database: no note that says what to run"
  sed 's/^/    /' "$FB_STDOUT" >&2
else
  fb_log "ok --check: $note"
fi
open_uri "$link"
if fb_wait_until 20 chooser_shown; then
  if has_owner org.freedesktop.impl.portal.desktop.gtk; then
    fb_log "ok without the database: the portal shows the GTK backend's chooser"
  else
    fb_fail "without the database: a chooser, but the GTK backend is not running"
  fi
  sleep 0.5  # for the picture alone (nothing reads it): a moment to paint
  wid=$(fbb_window '^Open With')
  geometry=$(timeout 5 xdotool getwindowgeometry --shell "$wid" |
    awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{printf "%dx%d+%d+%d", w, h, x, y}')
  fbb_screenshot "$shots/portal-no-apps.png" "$geometry" || fb_fail "no screenshot of the chooser"
  # Escape once the chooser has the focus; once more if it went unheard.
  for _ in 1 2; do
    timeout 5 xdotool windowfocus --sync "$wid" key Escape >>"$FB_LOG/portal.log" 2>&1
    fb_wait_until 10 no_chooser_shown && break
  done
  no_chooser_shown || fb_fail "the chooser stayed open"
else
  fb_fail "without the database: no chooser appeared (the portal's behaviour changed?)"
fi
fb_expect_file "$FB_FM_RECORD"

# 2. After the command that --check names, the link opens at once.
timeout 30 sh -c "$fix" >>"$FB_LOG/portal.log" 2>&1 || fb_fail "$fix failed"
fbd_run "$FBB_APP" --check
fbd_expect_status "--check after $fix" 0
if grep -qF 'desktop database' "$FB_STDOUT"; then fb_fail "--check still notes the database"; fi
for round in 1 2 3; do
  open_uri "$link"
  if ! fb_wait_until 20 recorded "$round"; then
    fb_fail "with the database: no ShowItems after OpenURI"
    chooser_shown && fb_fail "with the database: the portal still asks"
    break
  fi
  fb_expect_eq "with the database: ShowItems" "$(sed -n "${round}p" "$FB_FM_RECORD")" "$want" || break
  start=$(tail -n 1 "$FBB_STARTS")
  arrived=$(sed -n "${round}p" "$FB_LOG/showitems.times")
  fb_log "ok OpenURI, round $round: ShowItems exact;" \
    "OpenURI to ShowItems $(awk -v a="$(cat "$FB_LOG/openuri.time")" -v b="$arrived" 'BEGIN{printf "%d", (b-a)*1000}') ms," \
    "handler start to ShowItems $(awk -v a="${start%% *}" -v b="$arrived" 'BEGIN{printf "%d", (b-a)*1000}') ms"
done
no_chooser_shown || fb_fail "with the database: a chooser appeared"

# 3. After --uninstall nothing of ours claims the scheme.
fbd_run "$FBB_APP" --uninstall
fbd_expect_status "--uninstall" 0
if grep -q 'folderbeacon\.desktop' "$apps/mimeinfo.cache" 2>/dev/null; then
  fb_fail "after --uninstall mimeinfo.cache still lists folderbeacon.desktop"
else
  fb_log "ok --uninstall: the desktop database no longer lists the handler"
fi

fb_log "$((SECONDS - started)) s"
fb_finish
