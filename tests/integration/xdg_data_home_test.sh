#!/usr/bin/env bash
# XDG_DATA_HOME set to an absolute folder outside HOME: the desktop tools
# then read desktop entries from $XDG_DATA_HOME/applications only, so that is
# where --install must put the entry and where --check and --uninstall look.
# Proven with the real tools: after --install, `gio open` hands a link to
# the handler, which asks the (recording) file manager to show the item
# (xdg-open, with no desktop named, needs an X display; the browser tests
# take that road); a relative XDG_DATA_HOME is ignored, as the XDG base
# directory rules say.
#
#   bash tests/integration/xdg_data_home_test.sh build/folderbeacon
#
# Exit status: 0 passed, 1 failed, 2 broken set-up, 77 skipped (a tool is
# missing and CI is not set).
set -u
exec </dev/null
# shellcheck source=tests/integration/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# shellcheck source=tests/integration/desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
fb_setup "${1:?usage: xdg_data_home_test.sh PATH_TO_FOLDERBEACON}"
fbd_require_tools gio xdg-mime xdg-open gdbus dbus-daemon update-desktop-database python3
fbd_desktop_env
export BROWSER=false
fb_start_bus
fb_start_file_manager
exe=$(fbd_copy_exe app)

export XDG_DATA_HOME="$FB_ROOT/data home"
entry=$XDG_DATA_HOME/applications/folderbeacon.desktop
default_entry=$HOME/.local/share/applications/folderbeacon.desktop

fbd_run "$exe" --install
fbd_expect_status "--install" 0
[ -f "$entry" ] || fb_fail "--install wrote no $entry"
[ -e "$default_entry" ] && fb_fail "--install wrote $default_entry although XDG_DATA_HOME is set"
grep -qx 'x-scheme-handler/folderbeacon=folderbeacon.desktop;' "$XDG_DATA_HOME/applications/mimeinfo.cache" ||
  fb_fail "the desktop database in $XDG_DATA_HOME/applications does not list the handler"

fbd_run "$exe" --check
fbd_expect_status "--check" 0
grep -qxF '  Installed: yes' "$FB_STDOUT" || fb_fail "--check: not installed"
grep -qF 'desktop database' "$FB_STDOUT" && fb_fail "--check notes the database after --install"

# show_items PATH: the record line of a ShowItems call for PATH.
show_items() { printf '{"method":"ShowItems","uris":["file://%s"],"startup":""}' "$1"; }
fbd_run gio open 'folderbeacon:///tmp'
fbd_expect_status "gio open folderbeacon:///tmp" 0
fbd_wait_for_lines "$FB_FM_RECORD" 1 || fb_fail "gio open: no ShowItems"
fb_expect_file "$FB_FM_RECORD" "$(show_items /tmp)" && fb_log "ok gio open with XDG_DATA_HOME set"

fbd_run "$exe" --uninstall
fbd_expect_status "--uninstall" 0
[ -e "$entry" ] && fb_fail "--uninstall left $entry"
grep -q 'folderbeacon' "$XDG_DATA_HOME/applications/mimeinfo.cache" 2>/dev/null &&
  fb_fail "after --uninstall the desktop database still lists the handler"
fbd_run "$exe" --check
fbd_expect_status "--check after --uninstall" 1

# A relative XDG_DATA_HOME does not count: the entry goes to the home.
export XDG_DATA_HOME=relative/data
(cd "$FB_ROOT" && fbd_run "$exe" --install && fbd_expect_status "--install, relative XDG_DATA_HOME" 0) ||
  fb_fail "--install with a relative XDG_DATA_HOME"
[ -f "$default_entry" ] || fb_fail "with a relative XDG_DATA_HOME, --install wrote no $default_entry"
[ -e "$FB_ROOT/relative" ] && fb_fail "--install followed a relative XDG_DATA_HOME"
(cd "$FB_ROOT" && fbd_run "$exe" --uninstall)
[ -e "$default_entry" ] && fb_fail "--uninstall left $default_entry"

fb_finish
