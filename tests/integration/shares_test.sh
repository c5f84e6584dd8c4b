#!/usr/bin/env bash
# Links to files on a network share, followed in every file manager with the
# real server and the real GVfs: Samba serves the guest share "projects" and
# the password share "vault" of the server "fs" on a loopback address of the
# test's own network namespace (share_lib.sh), and each manager runs as in
# filemanagers_test.sh (filemanager_lib.sh): Xvfb, a private bus that starts
# it, GVfs and the accessibility bus, the handler and the "Copy FolderBeacon
# link" actions installed for a desktop user who is not root. One round per
# manager, one start of the manager in it:
#
#   1. the share not mounted, the server in the user's bookmarks (GTK's
#      bookmarks; KDE's places for Dolphin): the portable link
#      folderbeacon://fs/projects/…/budget.txt brings the manager's mount
#      dialog, the test connects as Anonymous, and the file is selected
#      (Dolphin connects without asking);
#   2. the share mounted: the portable link to another file selects it, and
#      so does the link another user's GVfs mount made for budget.txt
#      (/run/user/4242/gvfs/smb-share:server=fs,share=projects/…);
#   3. "Copy FolderBeacon link" on budget.txt: the clipboard holds exactly
#      the portable link that case 1 followed;
#   4. in GNOME Files, the password share, as a registered user in the
#      dialog;
#   5. in the first round, a link to the share of a server nobody on this
#      desktop uses ("stranger"): FolderBeacon exits 1, names the server and
#      the share on standard error and in a notification, and runs no file
#      manager. A listener on the stranger's address records every
#      connection: at the end of the test it must have recorded none.
#
# "Selected" is read as in filemanagers_test.sh: Ctrl+C in the window, and the
# clipboard names exactly the file, as smb://fs/projects/… or as its path in
# the user's GVfs folder.
#
#   bash tests/integration/shares_test.sh build/folderbeacon
# (folderbeacon-link is taken from beside folderbeacon)
#
# FOLDERBEACON_FILE_MANAGERS="nautilus dolphin" runs only these (default: all
# five). Pictures of failures go to FOLDERBEACON_FAILURE_DIR (default:
# filemanagers-failures in the current folder).
# Exit status: 0 passed, 1 failed, 2 broken set-up, 77 skipped (not root, or
# a tool missing, and CI not set).
# shellcheck disable=SC2317  # the predicates below run through fb_wait_until
set -u
exec </dev/null

here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=tests/integration/lib.sh
source "$here/lib.sh"
# shellcheck source=tests/integration/desktop_lib.sh
source "$here/desktop_lib.sh"
# shellcheck source=tests/integration/session_lib.sh
source "$here/session_lib.sh"
# shellcheck source=tests/integration/filemanager_lib.sh
source "$here/filemanager_lib.sh"
# shellcheck source=tests/integration/share_lib.sh
source "$here/share_lib.sh"
fbsh_enter_namespace "$0" "$@"
fb_setup "${1:?usage: shares_test.sh PATH_TO_FOLDERBEACON}"
link_exe=$(dirname "$FB_EXE")/folderbeacon-link
[ -x "$link_exe" ] || fb_die "not built: $link_exe"
FBM_FAILURE_DIR=${FOLDERBEACON_FAILURE_DIR:-}

fbsh_require_tools
fbm_require_tools
# Dolphin reaches smb:// through KIO's smb worker (kio-extras).
# shellcheck disable=SC2086  # a list of names
fbm_choose_managers ${FOLDERBEACON_FILE_MANAGERS:-thunar nautilus nemo caja dolphin}
started=$SECONDS

fbd_desktop_env
fbm_desktop_user
fbs_become_user
fbsh_trap
fbsh_gvfs_env
# shellcheck disable=SC2119  # no shares beyond the two
fbsh_start_samba
fbsh_start_listener
fb_start_x 1024x1280
fb_log "server and display up ($((SECONDS - started)) s)"

server=$FBSH_SERVER
# The files, and neighbours so that a selection means the right item.
folder="Q3 plans"
for f in "projects/$folder/report, final.txt" "projects/$folder/budget.txt" "projects/$folder/notes.txt" \
  "vault/Salaries/2027.txt" "vault/Salaries/2026.txt"; do
  { mkdir -p "$FBSH_SHARES/${f%/*}" && : >"$FBSH_SHARES/$f"; } || fb_die "cannot create $f"
done
chown -R nobody:nogroup "$FBSH_SHARES/projects" "$FBSH_SHARES/vault"
# The links, as the link maker writes them: each byte but A-Z a-z 0-9 - . _
# ~ / as %XX.
report_link="folderbeacon://$server/projects/Q3%20plans/report%2C%20final.txt"
budget_portable="folderbeacon://$server/projects/Q3%20plans/budget.txt"
# Another user's GVfs path, as earlier link makers wrote it (plain form).
budget_link=$(fb_link_plain "/run/user/4242/gvfs/smb-share:server=$server,share=projects/$folder/budget.txt")
salaries_link="folderbeacon://$server/vault/Salaries/2027.txt"
stranger_link="folderbeacon://$FBSH_STRANGER/projects/$(fb_percent_encode "$folder")/budget.txt"

# wants SHARE REST: what the clipboard may name for SHARE's file REST: its
# smb:// URI, or its path in the user's GVfs folder.
wants() { printf '%s\n' "smb://$server/$1/$2" "$(fbsh_gvfs_folder "$server" "$1")/$2"; }

# bookmark: the user has been to the server before: the folder of "projects"
# in the manager's own bookmarks.
bookmark() {
  if [ "$FBM_CURRENT" = dolphin ]; then
    fbm_as_user mkdir -p "$XDG_DATA_HOME"
    fbm_as_user tee "$XDG_DATA_HOME/user-places.xbel" >/dev/null <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE xbel>
<xbel xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks">
 <bookmark href="smb://$server/projects/">
  <title>projects on $server</title>
 </bookmark>
</xbel>
EOF
  else
    fbm_as_user mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
    printf 'smb://%s/projects/ projects on %s\n' "$server" "$server" |
      fbm_as_user tee "$XDG_CONFIG_HOME/gtk-3.0/bookmarks" >/dev/null
  fi
}

# The mount dialog's answers (FBM_ANSWER). answer_dialog SHARE ARG...: the
# dialog must name SHARE and the server, as GTK words it.
answer_dialog() {
  local share=$1 text=$HOME/dialog.txt
  shift
  fbm_as_user /usr/bin/python3 "$mount_answer" --wait 30 --text "$text" "$@" 2>>"$FBM_LOG" || return 1
  # shellcheck disable=SC1111  # GTK's own quotation marks
  grep -qF "“$share” on “$server”" "$text" ||
    fb_fail "$FBM_CURRENT: the mount dialog does not name the share and the server: $(tr '\n' '|' <"$text")"
}
answer_anonymous() { answer_dialog projects; }
answer_password() {
  answer_dialog vault --user "$FBSH_VAULT_USER" --domain WORKGROUP --password "$FBSH_VAULT_PASSWORD"
}

# unknown_server: the stranger's share. Run with a recording notify-send
# before the system's tools.
unknown_server() {
  local calls err
  fb_fake_tool notify-send 0
  chmod 755 "$FB_BIN" "$FB_LOG"
  calls=$(fb_fake_calls notify-send)
  : >"$calls" && chmod 666 "$calls"
  timeout --kill-after=5 60 "${FBM_USER[@]}" env "FOLDERBEACON_TEST_MARK=$FBM_ROUND" PATH="$FB_BIN:$FBD_SYSTEM_PATH" \
    "$FBM_LAUNCHER" "$stranger_link" >"$FB_LOG/reveal.out" 2>"$FB_LOG/reveal.err"
  fb_expect_eq "the stranger's share: exit status" "$?" 1
  err=$(cat "$FB_LOG/reveal.err")
  case $err in
    *"\"$FBSH_STRANGER\""*"smb://$FBSH_STRANGER/projects"*) ;;
    *) fb_fail "the stranger's share: standard error does not name the server and the share: $err" ;;
  esac
  grep -q "$(fb_hex "FolderBeacon did not show a file on a network share")" "$calls" ||
    fb_fail "the stranger's share: no notification ($(cat "$calls"))"
  fb_hide_tools notify-send
  if fbm_file_manager_running; then fb_fail "the stranger's share: a file manager was started"; fi
  fb_log "ok: the stranger's share: exit 1, \"$err\""
}

# close_window: closes FBM_WID (Ctrl+W), so that the next link to the same
# folder must bring a window of its own. Some managers keep a last window
# open; then the next window is still told apart by its selection.
# The key goes once the window has the focus, and once more while the window
# stays (a key that went unheard); never to another window.
close_window() {
  _window_gone() { ! timeout 5 xdotool getwindowname "$FBM_WID" >/dev/null 2>&1; }
  for _ in 1 2; do
    timeout 5 xdotool windowfocus --sync "$FBM_WID" >>"$FBM_LOG" 2>&1 &&
      timeout 5 xdotool key --clearmodifiers ctrl+w >>"$FBM_LOG" 2>&1
    fb_wait_until 5 _window_gone && return 0
  done
  return 1
}

mount_answer=$(fbd_helper mount_answer.py)
app=$(fbd_copy_exe "Folder Beacon")
if ! cp "$link_exe" "$FB_BIN/" || ! chmod 755 "$FB_BIN" "$FB_BIN/folderbeacon-link"; then
  fb_die "cannot copy $link_exe"
fi
link_app=$FB_BIN/folderbeacon-link
first=1
for FBM_CURRENT in "${FBM_MANAGERS[@]}"; do
  round_started=$SECONDS
  fbm_begin_round
  fbm_start_bus "${FBSH_GVFS_SERVICES[@]}"
  fbm_as_user "$app" --install >>"$FBM_LOG" 2>&1 || fb_fail "$FBM_CURRENT: --install failed"
  fbm_as_user env PATH="$FBD_SYSTEM_PATH" "$link_app" --install-actions >>"$FBM_LOG" 2>&1 ||
    fb_fail "$FBM_CURRENT: --install-actions failed"

  if ((first)); then
    unknown_server
    first=0
  fi

  # 1. Not mounted; the server is bookmarked. (Before any mount: Thunar
  # does not mount a share again that it has seen unmounted.)
  bookmark
  if [ "$FBM_CURRENT" = dolphin ]; then FBM_ANSWER=""; else FBM_ANSWER=answer_anonymous; fi
  mapfile -t want < <(wants projects "$folder/budget.txt")
  if fbm_reveal "the portable link, not mounted" "$budget_portable" "$folder" "${want[@]}"; then
    fb_log "ok $FBM_CURRENT: the portable link, not mounted: connected, \"budget.txt\" selected ($FBM_TOOK s)"
    close_window
  fi
  FBM_ANSWER=""

  # 2. Mounted (by the manager's dialog; Dolphin's KIO mounts nothing).
  if ! fbm_as_user test -d "$(fbsh_gvfs_folder "$server" projects)"; then
    fbm_as_user timeout 30 gio mount -a "smb://$server/projects/" >>"$FBM_LOG" 2>&1 ||
      fb_fail "$FBM_CURRENT: gio mount -a smb://$server/projects/ failed"
  fi
  mapfile -t want < <(wants projects "$folder/report, final.txt")
  if fbm_reveal "the portable link, mounted" "$report_link" "$folder" "${want[@]}"; then
    fb_log "ok $FBM_CURRENT: the portable link selects \"report, final.txt\" on the mounted share ($FBM_TOOK s)"
    close_window
  fi
  mapfile -t want < <(wants projects "$folder/budget.txt")
  if fbm_reveal "another user's GVfs link, mounted" "$budget_link" "$folder" "${want[@]}"; then
    fb_log "ok $FBM_CURRENT: another user's GVfs link selects \"budget.txt\" ($FBM_TOOK s)"
    # 3. The action on the file that is now selected: the portable link,
    # which case 1 followed.
    fbm_copy_by_action "$budget_portable"
  fi

  if [ "$FBM_CURRENT" = nautilus ]; then
    FBM_ANSWER=answer_password
    mapfile -t want < <(wants vault "Salaries/2027.txt")
    if fbm_reveal "the password share, not mounted" "$salaries_link" "Salaries" "${want[@]}"; then
      fb_log "ok $FBM_CURRENT: the password share: logged in, \"2027.txt\" selected ($FBM_TOOK s)"
    fi
  fi
  FBM_ANSWER=""
  fbm_end_round
  [ ! -e "$FBM_DECOY_MARK" ] || fb_fail "$FBM_CURRENT: the decoy application was started"
  fb_log "$FBM_CURRENT: $((SECONDS - round_started)) s"
done

fb_expect_file "$FBSH_STRANGER_LOG"
fb_log "$((SECONDS - started)) s"
fb_finish
