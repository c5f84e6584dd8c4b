#!/usr/bin/env bash
# Links to files on shares that the administrator mounts below folders of
# their choice, followed in a real file manager (Thunar, started by its bus
# as in filemanagers_test.sh, filemanager_lib.sh). The administrator's list
# ($XDG_CONFIG_DIRS/folderbeacon/servers) says that every share of the
# server "fb-fs" is at SMB/fb-fs/SHARE (as an autofs map has it) and that its
# share "projects" has a folder of its own, MNT/projects; plain folders stand
# in for the mounts (this kernel has no cifs; unit tables prove the mountinfo
# road). No server is contacted: the name resolves nowhere.
#
#   1. folderbeacon://fb-fs/team/Q3/budget%25202027.txt selects
#      SMB/fb-fs/team/Q3/budget 2027.txt (the server's line);
#   2. folderbeacon://FB-FS/Projects/Q3/report.txt selects
#      MNT/projects/Q3/report.txt (the share's own line wins over the
#      server's, letter case ignored);
#   3. folderbeacon-link on both files writes the portable links
#      folderbeacon://fb-fs/SHARE/..., "Copy FolderBeacon link" copies the
#      second, and the first, followed by a Thunar the bus starts afresh,
#      selects its file again;
#   4. folderbeacon --check names the list's line it skips.
#
#   bash tests/integration/share_folders_test.sh build/folderbeacon
# (folderbeacon-link is taken from beside folderbeacon)
#
# Exit status: 0 passed, 1 failed, 2 broken set-up, 77 skipped (a tool
# missing, and CI not set).
set -u
exec </dev/null

here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=tests/integration/lib.sh
source "$here/lib.sh"
# shellcheck source=tests/integration/desktop_lib.sh
source "$here/desktop_lib.sh"
# shellcheck source=tests/integration/filemanager_lib.sh
source "$here/filemanager_lib.sh"
fb_setup "${1:?usage: share_folders_test.sh PATH_TO_FOLDERBEACON}"
link_exe=$(dirname "$FB_EXE")/folderbeacon-link
[ -x "$link_exe" ] || fb_die "not built: $link_exe"
FBM_FAILURE_DIR=${FOLDERBEACON_FAILURE_DIR:-}

fbm_require_tools
fbm_choose_managers thunar
fbd_desktop_env
fbm_desktop_user
fb_start_x 1024x1280

# The administrator's folders, readable by the desktop user, and the list.
smb=$FB_ROOT/smb
mnt=$FB_ROOT/mnt
budget="$smb/fb-fs/team/Q3/budget 2027.txt"
report=$mnt/projects/Q3/report.txt
mkdir -p "$smb/fb-fs/team/Q3" "$smb/fb-fs/projects/Q3" "$mnt/projects/Q3" ||
  fb_die "cannot create the folders"
for f in "$budget" "$smb/fb-fs/team/Q3/budget 2026.txt" "$report" "$mnt/projects/Q3/notes.txt" \
  "$smb/fb-fs/projects/Q3/report.txt"; do
  : >"$f" || fb_die "cannot create $f"
done
chmod -R a+rX "$smb" "$mnt" || fb_die "cannot open the folders to the desktop user"

app=$(fbd_copy_exe "Folder Beacon")
if ! mkdir -p "$FB_ROOT/bin" || ! cp "$link_exe" "$FB_ROOT/bin/" ||
  ! chmod 755 "$FB_ROOT/bin" "$FB_ROOT/bin/folderbeacon-link"; then
  fb_die "cannot copy $link_exe"
fi
link_app=$FB_ROOT/bin/folderbeacon-link

FBM_CURRENT=thunar
fbm_begin_round
# The round's view of the system's configuration folders (fb_view) holds the
# list.
list=$XDG_CONFIG_DIRS/folderbeacon/servers
mkdir -p "${list%/*}" || fb_die "cannot create ${list%/*}"
printf '# where the shares are mounted\nfb-fs %s/fb-fs/\nfb-fs/projects %s\nfb-fs/ /x\n' "$smb" "$mnt/projects" \
  >"$list" || fb_die "cannot write the list"
chmod -R a+rX "${list%/*}"
fbm_start_bus
fbm_as_user "$app" --install >>"$FBM_LOG" 2>&1 || fb_fail "--install failed"
fbm_as_user env PATH="$FBD_SYSTEM_PATH" "$link_app" --install-actions >>"$FBM_LOG" 2>&1 ||
  fb_fail "--install-actions failed"
fbm_as_user timeout 20 xdg-mime default thunar.desktop inode/directory >>"$FBM_LOG" 2>&1

fb_log "the server's folder: every share of fb-fs below it"
if fbm_reveal "the server's folder" "folderbeacon://fb-fs/team/Q3/budget%25202027.txt" "${budget%/*}" "$budget"; then
  fb_log "ok: Q3 with \"budget 2027.txt\" selected ($FBM_TOOK s)"
fi

fb_log "the share's own folder, before its server's"
if fbm_reveal "the share's folder" "folderbeacon://FB-FS/Projects/Q3/report.txt" "${report%/*}" "$report"; then
  fb_log "ok: Q3 with \"report.txt\" selected ($FBM_TOOK s)"
fi

fb_log "folderbeacon-link writes the portable links there, and the action copies them"
declare -A want=(
  [$budget]="folderbeacon://fb-fs/team/Q3/budget%202027.txt"
  [$report]="folderbeacon://fb-fs/projects/Q3/report.txt"
)
for path in "$budget" "$report"; do
  FB_RUN_PATH=$FBD_SYSTEM_PATH fb_run "${FBM_USER[@]}" "$link_app" -- "$path"
  fb_expect_eq "folderbeacon-link $path: status" "$FB_STATUS" 0
  fb_expect_file "$FB_STDOUT" "${want[$path]}"
done
[ -n "$FBM_WID" ] && fbm_copy_by_action "${want[$report]}"

fb_log "folderbeacon --check names the line of the list it skips"
FB_RUN_PATH=$FBD_SYSTEM_PATH fb_run "${FBM_USER[@]}" "$app" --check
grep -qxF "    - A line of the list of servers is skipped: $list, line 4: \"fb-fs/ /x\": not a share name" \
  "$FB_STDOUT" || fb_fail "--check does not name the skipped line: $(cat "$FB_STDOUT")"
fbm_end_round
[ ! -e "$FBM_DECOY_MARK" ] || fb_fail "the decoy application was started"

fb_log "the link folderbeacon-link wrote, followed by a Thunar the bus starts afresh"
fbm_start_bus
if fbm_reveal "the written link" "${want[$budget]}" "${budget%/*}" "$budget"; then
  fb_log "ok: the written link selects \"budget 2027.txt\" ($FBM_TOOK s)"
fi
fbm_end_round

fb_finish
