#!/usr/bin/env bash
# --check against the real xdg-mime and gio in a throwaway home: the summary
# and exit status after --install, after --uninstall, after another handler
# took the scheme, from a second copy of the executable, for launcher
# scripts that the user has edited into something odd or unreadable, and
# with a system-wide handler (a package's desktop entry) beside or instead of
# the user's own, sound, foreign or stale.
#
#   bash tests/integration/check_test.sh build/folderbeacon
#
# Exit status: 0 passed, 1 failed, 2 broken set-up, 77 skipped (a tool is
# missing and CI is not set).
set -u
exec </dev/null
umask 022

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
fb_setup "${1:?usage: check_test.sh PATH_TO_FOLDERBEACON}"
fbd_require_tools xdg-mime gio xdg-open gdbus dbus-send update-desktop-database
fbd_require_unprivileged
fbd_desktop_env
# As root, the user nobody must reach the copies of the executable and the
# home.
chmod 755 "$FB_ROOT"

exe_a=$(fbd_copy_exe "copy a")
exe_b=$(fbd_copy_exe "copy b")
launcher=$HOME/.local/bin/folderbeacon-handler
entry=$HOME/.local/share/applications/folderbeacon.desktop

declare -A reasons=(
  [supported]="Supported via a user-scoped desktop entry and launcher script."
  [partial]="Protocol registration is available, but reveal falls back to opening the containing folder."
)
default_note="Desktop MIME default: folderbeacon.desktop"
stale_note="Protocol registration appears stale or overridden by another handler."
leftover_note="Desktop MIME default still points to folderbeacon.desktop, but install files are missing."
incomplete_note="Install files are incomplete. Both the desktop entry and launcher script are required."
different_note="Launcher script points to a different executable: "
marker_note="Could not read launcher target: launcher target marker not found"
notify_note="Failed links are told only on standard error: notify-send is missing (package libnotify-bin)."
notify_path=$FBD_SYSTEM_PATH

# summary LEVEL INSTALLED TARGET MATCHES NOTE...: the summary --check must
# print. TARGET and the notes are in printf %b form, so they may hold any
# byte; an empty TARGET prints as "(none)". With system_handler set, the
# summary names that system-wide handler. Where the run's PATH (notify_path)
# has no notify-send, the note saying so comes last.
system_handler=""
summary() {
  local level=$1 installed=$2 target=$3 matches=$4
  shift 4
  printf '\nStatus\n  OS: linux\n  Support: %s\n  Reason: %s\n  Installed: %s\n' \
    "$level" "${reasons[$level]}" "$installed"
  if [ -n "$target" ]; then printf '  Handler target: %b\n' "$target"; else printf '  Handler target: (none)\n'; fi
  printf '  Matches current executable: %s\n' "$matches"
  [ -z "$system_handler" ] || printf '  System-wide handler: %s\n' "$system_handler"
  PATH=$notify_path command -v notify-send >/dev/null || set -- "$@" "$notify_note"
  if (($# > 0)); then
    printf '  Notes:\n'
    printf '    - %b\n' "$@"
  fi
}

# check WHAT STATUS EXE LEVEL INSTALLED TARGET MATCHES NOTE...: runs EXE
# --check with the system PATH and compares exit status and output.
check() {
  local what=$1 status=$2 exe=$3
  shift 3
  fbd_run "$exe" --check
  expect_check "$what" "$status" "$@"
}

expect_check() {
  local what=$1 status=$2
  shift 2
  fbd_expect_status "$what" "$status"
  if ! cmp -s <(summary "$@") "$FB_STDOUT"; then
    fb_fail "$what: summary differs (- wanted, + got)"
    diff <(summary "$@" | cat -A) <(cat -A "$FB_STDOUT") | cut -c1-200 | sed 's/^/    /' >&2
  fi
  [ -s "$FB_STDERR" ] && fb_fail "$what: unexpected standard error: $(cat "$FB_STDERR")"
}

set_default() { env PATH="$FBD_SYSTEM_PATH" xdg-mime default "$1" x-scheme-handler/folderbeacon || fb_die "xdg-mime default $1"; }

fb_log "nothing installed"
check "before --install" 1 "$exe_a" supported no "" n/a

fb_log "installed"
fbd_run "$exe_a" --install
fbd_expect_status "--install" 0
check "after --install" 0 "$exe_a" supported yes "$exe_a" yes "$default_note"
check "from another copy" 0 "$exe_b" supported yes "$exe_a" no "$default_note" "$different_note$exe_a"

fb_log "another handler took the scheme"
mkdir -p "$XDG_DATA_HOME/applications"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %%u\nNoDisplay=true\nMimeType=x-scheme-handler/folderbeacon;\n' \
  >"$XDG_DATA_HOME/applications/other.desktop"
set_default other.desktop
check "overridden" 0 "$exe_a" supported yes "$exe_a" yes "Desktop MIME default: other.desktop" "$stale_note"
set_default folderbeacon.desktop
# Left in place, other.desktop would answer for the scheme whenever our entry
# is missing.
rm -f "$XDG_DATA_HOME/applications/other.desktop"

fb_log "gio mime alone answers"
# Only gio on PATH: registration and opening through gio, no reveal tool.
fb_link_tools gio
fb_run "$exe_a" --check
notify_path=$FB_BIN
expect_check "gio only" 0 partial yes "$exe_a" yes \
  "Precise file reveal is unavailable; FolderBeacon will fall back to opening the containing folder." \
  "$default_note"
notify_path=$FBD_SYSTEM_PATH

fb_log "launcher scripts the user edited"
long=/$(printf 'a%.0s' {1..100000})
# edited WHAT STATUS-WANT CONTENT(printf format) TARGET MATCHES NOTE...
edited() {
  local what=$1 content=$2
  shift 2
  printf "$content" >"$launcher"
  check "launcher $what" 0 "$exe_a" supported yes "$@"
}
edited "with binary content" '\177ELF\002\001\001\000\000\000\377\376\n\000\001' "" n/a "$marker_note" "$default_note"
edited "with NUL bytes" "\\000\\000\\n# folderbeacon-target=$exe_a\\000x\\n\\000" "$exe_a\\0000x" no \
  "$default_note" "$different_note$exe_a\\0000x"
edited "without a line feed" "# folderbeacon-target=$exe_a" "$exe_a" yes "$default_note"
edited "with the marker last, no line feed" "#!/bin/sh\\nexec true\\n# folderbeacon-target=$exe_a" "$exe_a" yes \
  "$default_note"
edited "with a very long line" "#!/bin/sh\\n# folderbeacon-target=$long\\n" "$long" no \
  "$default_note" "$different_note$long"
# The carriage return stays in the target; the note is trimmed.
edited "with CR LF line ends" "#!/bin/sh\\r\\n# folderbeacon-target=$exe_a\\r\\nexec true\\r\\n" "$exe_a\\r" no \
  "$default_note" "$different_note$exe_a"
edited "with an empty marker" "#!/bin/sh\\n# folderbeacon-target=\\n" "" n/a "$default_note"

fb_log "launcher scripts that cannot be read"
rm -f "$launcher" && mkdir "$launcher"
check "launcher is a directory" 0 "$exe_a" supported yes "" n/a \
  "Could not read launcher target: read $launcher: is a directory" "$default_note"
rmdir "$launcher"
fbd_run "$exe_a" --install
fbd_expect_status "--install again" 0
fbd_hand_over "$HOME"
chmod 311 "$launcher"
fbd_run_unprivileged "$exe_a" --check
expect_check "unreadable launcher" 0 supported yes "" n/a \
  "Could not read launcher target: open $launcher: permission denied" "$default_note"
fbd_take_back "$HOME"
chmod 755 "$launcher"

fb_log "incomplete installs"
fbd_run "$exe_a" --install
rm -f "$entry"
# With the desktop database refreshed after the removal (--install wrote it),
# xdg-mime and gio skip a default whose desktop entry is gone; a stale
# mimeinfo.cache would still name it.
if command -v update-desktop-database >/dev/null; then update-desktop-database "$(dirname "$entry")"; fi
check "only the launcher" 1 "$exe_a" supported no "$exe_a" yes "$incomplete_note"
fbd_run "$exe_a" --install
rm -f "$launcher"
# xdg-mime still reports an entry whose program is gone.
check "only the desktop entry" 1 "$exe_a" supported no "" n/a "$incomplete_note" "$default_note" "$leftover_note"

fb_log "uninstalled"
fbd_run "$exe_a" --install
fbd_run "$exe_a" --uninstall
fbd_expect_status "--uninstall" 0
grep -qx 'x-scheme-handler/folderbeacon=folderbeacon.desktop' "$XDG_CONFIG_HOME/mimeapps.list" ||
  fb_fail "--uninstall changed the MIME default"
# The default is still recorded, but the tools only report a default whose
# desktop entry exists, so nothing is noted.
check "after --uninstall" 1 "$exe_a" supported no "" n/a

fb_log "a system-wide handler"
# A desktop entry in a system data folder, as the package installs it, and
# the desktop database that dpkg's trigger rebuilds beside it.
system_apps=$FB_SHARE/applications
system_entry=$system_apps/folderbeacon.desktop
system_entry_runs() {
  printf '[Desktop Entry]\nType=Application\nName=FolderBeacon\nExec=%s %%u\nNoDisplay=true\nMimeType=x-scheme-handler/folderbeacon;\n' \
    "$1" >"$system_entry"
  update-desktop-database "$system_apps" || fb_die "update-desktop-database $system_apps"
}
what_to_do=" Run folderbeacon --install to handle links yourself, or ask the administrator to"
# The user's default is still recorded from the install above, and now
# names the system-wide entry.
system_entry_runs /bin/true
system_handler="$system_entry (runs /bin/true)"
check "a foreign system-wide handler" 1 "$exe_a" supported no "" n/a "$default_note" \
  "The system-wide handler $system_entry runs /bin/true, not FolderBeacon.$what_to_do remove that entry."
system_entry_runs "$FB_ROOT/gone/folderbeacon"
system_handler="$system_entry (runs $FB_ROOT/gone/folderbeacon)"
check "a system-wide handler whose program is gone" 1 "$exe_a" supported no "" n/a "$default_note" \
  "The system-wide handler $system_entry runs $FB_ROOT/gone/folderbeacon, which is not there.$what_to_do reinstall FolderBeacon or remove that entry."

exe_sys=$(fbd_copy_exe system)
system_entry_runs "$exe_sys"
system_handler="$system_entry (runs $exe_sys)"
check "system-wide" 0 "$exe_sys" supported system-wide "$exe_sys" yes "$default_note"
check "system-wide, from another copy" 0 "$exe_a" supported system-wide "$exe_sys" no "$default_note"

fbd_run "$exe_a" --install
fbd_expect_status "--install beside the system-wide handler" 0
fbd_expect_output "$FB_STDOUT" "Installed folderbeacon protocol handler.
Your own handler takes precedence over the system-wide one ($system_entry); --uninstall hands links back to it.
"
check "per-user and system-wide" 0 "$exe_a" supported "yes, per-user" "$exe_a" yes "$default_note" \
  "Your own handler takes precedence over the system-wide one; after --uninstall, links go to $system_entry."
fbd_run "$exe_a" --uninstall
fbd_expect_status "--uninstall beside the system-wide handler" 0
fbd_expect_output "$FB_STDOUT" "Uninstalled folderbeacon protocol handler.
The system-wide handler remains: links now go to $exe_sys ($system_entry).
"
check "system-wide again after --uninstall" 0 "$exe_sys" supported system-wide "$exe_sys" yes "$default_note"

# A user who never installed anything: only the desktop database names the
# handler.
fbd_use_home "$FB_ROOT/fresh home"
check "system-wide, for a fresh user" 0 "$exe_sys" supported system-wide "$exe_sys" yes "$default_note"
rm -f "$system_apps/mimeinfo.cache"
check "system-wide, without the desktop database" 0 "$exe_sys" supported system-wide "$exe_sys" yes "$default_note" \
  "The desktop database does not list folderbeacon.desktop, so sandboxed apps (Flatpak, Snap) cannot open folderbeacon: links. As root, run: update-desktop-database $system_apps"

fb_finish
