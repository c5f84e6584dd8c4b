#!/usr/bin/env bash
# The installed package for a user who has never run FolderBeacon: a fresh,
# empty HOME, the system's data folders (/usr/share, where the package put
# its desktop entry and dpkg's trigger rebuilt the desktop database), an X
# server (Xvfb) and a private session bus. Run by package_test.sh while the
# package is installed, as an ordinary user (nobody when it runs as root).
#
# 1. --check says that links are handled system-wide, by the packaged
#    program, and exits 0.
# 2. With the recording file manager on the bus, a link reaches ShowItems,
#    naming exactly the file, through gio open, xdg-open in generic, GNOME,
#    XFCE and KDE mode, and xdg-desktop-portal's OpenURI (the road of
#    sandboxed browsers) with its GTK backend, whatever other backends the
#    machine has (fbd_portal_gtk).
# 3. The user's own install (a copy of the program in ~/.local/bin, as
#    README command (1) makes it) takes precedence: links run that copy; its
#    --uninstall hands them back to the packaged program.
# 4. Thunar, started by D-Bus for the link, shows the file selected (the
#    selection read back with Ctrl+C).
#
#   bash tests/package/desktop_test.sh /usr/bin/folderbeacon
#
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
fb_setup "${1:?usage: desktop_test.sh PATH_TO_INSTALLED_FOLDERBEACON}"
portal=/usr/libexec/xdg-desktop-portal
fbd_require_tools Xvfb xdotool xclip dbus-daemon gdbus gio xdg-mime xdg-open exo-open kde-open5 thunar \
  python3 "$portal" /usr/libexec/xdg-desktop-portal-gtk
started=$SECONDS

fbd_desktop_env
# The machine's own data folders, unlike the other tests: the point is what
# the package installed there. /usr/local/share is left out, where a source
# install may have put an entry of the same name.
export XDG_DATA_DIRS=/usr/share
export PATH=$FBD_SYSTEM_PATH BROWSER=false
unset KDE_SESSION_VERSION XDG_CURRENT_DESKTOP
# Everything this test starts, and what D-Bus and the openers start in turn,
# carries this mark, so that all of it can be ended by PID at the end.
export FOLDERBEACON_TEST_MARK=package-desktop-$$-$RANDOM
end_marked() {
  local pid pids
  mapfile -t pids < <(grep -lzxF "FOLDERBEACON_TEST_MARK=$FOLDERBEACON_TEST_MARK" /proc/[0-9]*/environ 2>/dev/null |
    sed 's|^/proc/||; s|/environ$||')
  for pid in "${pids[@]}"; do
    [ "$pid" = $$ ] && continue
    [ -n "${FB_PID_START[$pid]:-}" ] && continue
    FB_PID_START[$pid]=$(fb_start_time "$pid") || continue
    FB_PIDS+=("$pid")
  done
}
trap 'status=$?; end_marked; (exit "$status"); fb_cleanup' EXIT

log=$FB_LOG/desktop.log
: >"$log"
program=$FB_EXE
system_entry=/usr/share/applications/folderbeacon.desktop
[ -f "$system_entry" ] || fb_die "the package installed no $system_entry"

# 1. --check
fbd_run "$program" --check
fbd_expect_status "--check" 0
grep -qxF "  Installed: system-wide" "$FB_STDOUT" || fb_fail "--check does not say system-wide"
grep -qxF "  Handler target: $program" "$FB_STDOUT" || fb_fail "--check does not name $program"
grep -qxF "  System-wide handler: $system_entry (runs $program)" "$FB_STDOUT" ||
  fb_fail "--check does not name the system-wide handler"
sed 's/^/    /' "$FB_STDOUT" >&2

# 2. The openers, with the recording file manager.
fb_start_x
services=$FB_ROOT/services
fbd_portal_gtk "$services"
thunar_service=org.xfce.Thunar.FileManager1.service
grep -v '^SystemdService=' "/usr/share/dbus-1/services/$thunar_service" >"$services/$thunar_service" ||
  fb_die "no D-Bus service file for Thunar"
# Thunar's service stays idle while the stand-in owns FileManager1.
fb_start_bus "$services"
timeout 10 dbus-update-activation-environment --all >>"$log" 2>&1
fb_start_file_manager

folder="$HOME/Shared reports"
name="Q3 report, Zürich 100%.txt"
{ mkdir -p "$folder" && : >"$folder/$name" && : >"$folder/Q2 report.txt"; } || fb_die "cannot create $folder"
link=$(fb_link_url "$folder/$name")
uri=file://$(fb_percent_encode "$folder/$name")
# shown_with ID: the ShowItems that must arrive, with the startup id ID.
shown_with() { printf '{"method":"ShowItems","uris":["%s"],"startup":"%s"}' "${uri//%2C/,}" "$1"; }

records() { wc -l <"$FB_FM_RECORD"; }
recorded() { [ "$(records)" -ge "$1" ]; }
# follow WHAT COMMAND...: the command (a bounded one, or a function that
# bounds itself) opens the link; one more ShowItems must arrive, naming
# exactly the file. Its startup id must be "", unless startup_id=launcher:
# then it is the id that the launcher (KDE's kde-open5) gave the program,
# one with a time.
follow() {
  local what=$1 before got id
  shift
  before=$(records)
  # The links come one after another as fast as a script runs them: each
  # starts from a fresh state of the limit on links, which is on.
  fb_link_limit_on
  if declare -F "$1" >/dev/null; then "$@" "$link"; else timeout 60 "$@" "$link"; fi >>"$log" 2>&1 ||
    fb_fail "$what: exit status $?"
  if ! fb_wait_until 30 recorded $((before + 1)); then
    fb_fail "$what: no ShowItems"
    tail -n 5 "$log" | sed 's/^/    /' >&2
    return 1
  fi
  got=$(tail -n 1 "$FB_FM_RECORD")
  id=""
  if [ "${startup_id:-}" = launcher ]; then
    id=${got##*\"startup\":\"}
    id=${id%\"\}}
    [[ $id == *_TIME[1-9]* ]] || fb_fail "$what: the startup id is $(printf '%q' "$id"), not the launcher's"
  fi
  fb_expect_eq "$what: ShowItems" "$got" "$(shown_with "$id")" && fb_log "ok $what${id:+, startup id $id}"
}
# The options are typed: the first call starts the portal, and gdbus may not
# have its introspection yet to learn that {} is a dictionary.
open_uri() {
  timeout 30 gdbus call --session --dest org.freedesktop.portal.Desktop \
    --object-path /org/freedesktop/portal/desktop --method org.freedesktop.portal.OpenURI.OpenURI \
    "''" "'$1'" '@a{sv} {}'
}

follow "gio open" gio open
follow "xdg-open" xdg-open
follow "xdg-open, GNOME" env XDG_CURRENT_DESKTOP=GNOME xdg-open
follow "xdg-open, XFCE" env XDG_CURRENT_DESKTOP=XFCE xdg-open
startup_id=launcher follow "xdg-open, KDE" env XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 xdg-open
# The portal, started by D-Bus, finds only its GTK backend, which is meant
# for GNOME.
timeout 10 dbus-update-activation-environment XDG_CURRENT_DESKTOP=GNOME >>"$log" 2>&1
follow "xdg-desktop-portal OpenURI" open_uri

# 3. The user's own install comes first; its --uninstall hands links back.
own=$HOME/.local/bin/folderbeacon
{ mkdir -p "$HOME/.local/bin" && cp "$program" "$own"; } || fb_die "cannot copy $program"
fbd_run "$own" --install
fbd_expect_status "--install" 0
fbd_expect_output "$FB_STDOUT" "Installed folderbeacon protocol handler.
Your own handler takes precedence over the system-wide one ($system_entry); --uninstall hands links back to it.
"
# The copy, once registered, notes each link it is given before it runs.
mv "$own" "$own.real" || fb_die "cannot move $own"
# shellcheck disable=SC2016  # the wrapper's own $1 and $@
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\nexec "%s" "$@"\n' "$FB_LOG/own.links" "$own.real" >"$own"
chmod 755 "$own"
follow "gio open, per-user install" gio open
fb_expect_file "$FB_LOG/own.links" "$link"
follow "xdg-open, per-user install" xdg-open
fb_expect_file "$FB_LOG/own.links" "$link" "$link"
fbd_run "$program" --check
fbd_expect_status "--check, per-user install" 0
grep -qxF "  Installed: yes, per-user" "$FB_STDOUT" || fb_fail "--check does not say per-user"

fbd_run "$own.real" --uninstall
fbd_expect_status "--uninstall" 0
fbd_expect_output "$FB_STDOUT" "Uninstalled folderbeacon protocol handler.
The system-wide handler remains: links now go to $program ($system_entry).
"
follow "gio open, after --uninstall" gio open
follow "xdg-open, after --uninstall" xdg-open
fb_expect_file "$FB_LOG/own.links" "$link" "$link"
fbd_run "$program" --check
fbd_expect_status "--check after --uninstall" 0
grep -qxF "  Installed: system-wide" "$FB_STDOUT" || fb_fail "--check after --uninstall does not say system-wide"

# 4. Thunar, started by D-Bus for the link, selects the file.
fb_stop_file_manager
file_manager_on_bus() {
  [ "$(timeout 5 gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.FileManager1 2>>"$log")" = "(true,)" ]
}
fb_wait_until 10 eval '! file_manager_on_bus' || fb_die "FileManager1 still has an owner"
timeout 60 gio open "$link" >>"$log" 2>&1 || fb_fail "gio open for Thunar: exit status $?"
window() { timeout 5 xdotool search --onlyvisible --name '^Shared reports( |$)' 2>/dev/null | tail -n 1; }
shown() { [ -n "$(window)" ]; }
if ! fb_wait_until 30 shown; then
  fb_fail "Thunar showed no window on \"Shared reports\""
else
  # The selection as a user copies it: Ctrl+C, then the clipboard's URIs,
  # decoded.
  selection=""
  for ((try = 0; try < 20; try++)); do
    timeout 5 xdotool windowfocus --sync "$(window)" key --clearmodifiers ctrl+c >>"$log" 2>&1
    selection=$(timeout 5 xclip -selection clipboard -t text/uri-list -o 2>>"$log" | tr -d '\r')
    selection=${selection#file://}
    printf -v selection '%b' "${selection//%/\\x}"
    [ "$selection" = "$folder/$name" ] && break
    sleep 0.3
  done
  fb_expect_eq "Thunar's selection" "$selection" "$folder/$name" && fb_log "ok Thunar shows the file selected"
fi

fb_log "$((SECONDS - started)) s"
fb_finish
