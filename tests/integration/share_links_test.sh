#!/usr/bin/env bash
# Links to files on network shares, end to end through the built programs,
# with recording stand-ins for gdbus and notify-send (the real file managers,
# Samba and GVfs are shares_test.sh's):
#
# 1. A server the desktop does not use is never handed on: exit 1, the
#    message on standard error and in one notification.
# 2. A server the administrator lists or the user bookmarked: the file
#    manager is asked for smb://SERVER/SHARE/REST, and nothing else runs.
#    A link whose first folder exists here, or whose ".." leaves the share,
#    is the local path the slash rules read, shown as every local link.
# 3. The user's GVfs mount of the share: the file in it, also for a link made
#    from another user's GVfs path; nothing in another user's runtime folder
#    is ever handed on.
# 4. folderbeacon-link writes the portable link for a GVfs path and an smb://
#    URI, and the handler follows it back to the file.
#
#   bash tests/integration/share_links_test.sh build/folderbeacon
set -u
exec </dev/null

# shellcheck source=tests/integration/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fb_setup "${1:?usage: share_links_test.sh PATH_TO_FOLDERBEACON}"
LINK_EXE=$(dirname "$FB_EXE")/folderbeacon-link
[ -x "$LINK_EXE" ] || fb_die "not built: $LINK_EXE"

fb_fake_tool gdbus 0
fb_fake_tool notify-send 0
GDBUS_CALLS=$(fb_fake_calls gdbus)
NOTIFY_CALLS=$(fb_fake_calls notify-send)

# Names no machine's mounts or bookmarks hold.
UNKNOWN=fb-unknown-server.invalid
LISTED=fb-listed-server.invalid
MARKED=fb-marked-server.invalid
MOUNTED=fb-mounted-server.invalid
mkdir -p "$FB_ROOT/view/xdg/folderbeacon" "$XDG_CONFIG_HOME/gtk-3.0" || fb_die "cannot create the lists"
printf '# servers\n  %s\n' "${LISTED^^}" >"$FB_ROOT/view/xdg/folderbeacon/servers"
printf 'file:///x Home\nsmb://%s/other/ Other\n' "$MARKED" >"$XDG_CONFIG_HOME/gtk-3.0/bookmarks"
# The user's GVfs mount of $MOUNTED's share "projects", as GVfs names it.
MOUNT=$XDG_RUNTIME_DIR/gvfs/smb-share:server=$MOUNTED,share=projects
mkdir -p "$MOUNT/Q3 dir" || fb_die "cannot create the mount"
: >"$MOUNT/Q3 dir/report 100%.pdf" || fb_die "cannot create the file"
FILE="$MOUNT/Q3 dir/report 100%.pdf"
OTHER_UID=$(($(id -u) + 4242))

show_items() {
  fb_fake_call gdbus call --session --dest org.freedesktop.FileManager1 --object-path \
    /org/freedesktop/FileManager1 --method org.freedesktop.FileManager1.ShowItems "['$1']" ""
}

# Follows LINK; expects STATUS, the ShowItems calls (the URI, or none), the
# standard error and the summary of the one notification that tells it
# (none: no notification).
follow() {
  local link=$1 status=$2 uri=$3 err=$4 summary=$5
  : >"$GDBUS_CALLS"
  : >"$NOTIFY_CALLS"
  fb_run "$FB_EXE" "$link"
  fb_expect_eq "$link: status" "$FB_STATUS" "$status"
  if [ -n "$uri" ]; then
    # Before an smb:// URI the handler asks the bus which file manager it has.
    grep -F " $(fb_hex org.freedesktop.FileManager1.ShowItems) " "$GDBUS_CALLS" >"$FB_LOG/shown"
    fb_expect_file "$FB_LOG/shown" "$(show_items "$uri")"
  else
    fb_expect_file "$GDBUS_CALLS"
  fi
  if [ -n "$err" ]; then fb_expect_file "$FB_STDERR" "$err"; else fb_expect_file "$FB_STDERR"; fi
  if [ -n "$summary" ]; then
    fb_expect_file "$NOTIFY_CALLS" "$(fb_fake_call notify-send --app-name=FolderBeacon --icon=dialog-warning -- \
      "$summary" "${err#launcher error: }")"
  else
    fb_expect_file "$NOTIFY_CALLS"
  fi
}

fb_log "a server this desktop does not use is contacted by no one"
NOT_CONNECTED="launcher error: the share \"projects\" on the server \"$UNKNOWN\" is not connected, and FolderBeacon connects only to servers this desktop already uses: if you trust that server, connect to smb://$UNKNOWN/projects once in your file manager (type it into the location bar), then follow the link again, or ask your administrator to add \"$UNKNOWN\" to FolderBeacon's list of servers"
for link in "folderbeacon://$UNKNOWN/projects/Q3/report.pdf" "folderbeacon:\\\\$UNKNOWN\\projects\\Q3\\report.pdf" \
  "folderbeacon:////$UNKNOWN/projects/Q3/report.pdf" \
  "folderbeacon:/run/user/$OTHER_UID/gvfs/smb-share:server=$UNKNOWN,share=projects,user=bob/Q3/report.pdf"; do
  follow "$link" 1 "" "$NOT_CONNECTED" "FolderBeacon did not show a file on a network share"
done

fb_log "a listed or bookmarked server: the file manager is asked for the smb:// URI"
follow "folderbeacon://$LISTED/projects/Q3%2520dir/it's.pdf" 0 "smb://$LISTED/projects/Q3%20dir/it%27s.pdf" "" ""
follow "folderbeacon://$MARKED/projects/a/../x" 0 "smb://$MARKED/projects/x" "" ""

fb_log "a link whose first folder exists here is the local path it reads as"
# /tmp exists, /tmp/NAME.gone does not: ShowItems is asked for the local path,
# as for every local link, and no share is named.
GONE=$(basename "$FB_ROOT").gone
for link in "folderbeacon://tmp/$GONE" "folderbeacon://tmp/$GONE/x/../" \
  "folderbeacon:$(printf "%100000s" "" | tr ' ' /)tmp/$GONE" \
  "folderbeacon://$MARKED/projects/../../tmp/$GONE" "folderbeacon://$UNKNOWN/a/../../tmp/$GONE"; do
  follow "$link" 0 "file:///tmp/$GONE" "" ""
done

fb_log "the user's GVfs mount of the share, whoever made the link"
# The runtime folder's name holds only letters, digits and "/._-".
FILE_URI="file://$MOUNT/Q3%20dir/report%20100%25.pdf"
for link in "folderbeacon://${MOUNTED^^}/Projects/Q3%2520dir/report%2520100%2525.pdf" \
  "$(fb_link_plain "/run/user/$OTHER_UID/gvfs/smb-share:server=$MOUNTED,share=projects/Q3 dir/report 100%.pdf")"; do
  follow "$link" 0 "$FILE_URI" "" ""
done

fb_log "nothing in another user's runtime folder is handed on"
for path in "/run/user/$OTHER_UID" "/run/user/$OTHER_UID/gvfs/sftp:host=x/a" "/var/run/user/$OTHER_UID/x"; do
  follow "$(fb_link_plain "$path")" 1 "" \
    "launcher error: \"$path\" is in another user's private folder \"${path%"/run/user/$OTHER_UID"*}/run/user/$OTHER_UID\"" \
    "FolderBeacon could not show a link"
done

fb_log "folderbeacon-link writes the portable link, and it leads back to the file"
WANT="folderbeacon://$MOUNTED/projects/Q3%20dir/report%20100%2525.pdf"
for args in "$FILE" "--uris|smb://bob@$MOUNTED:445/projects/Q3%20dir/report%20100%25.pdf" \
  "--uris|file://$(fb_percent_encode "$FILE")"; do
  IFS='|' read -r -a argv <<<"$args"
  fb_run "$LINK_EXE" "${argv[@]}"
  fb_expect_eq "folderbeacon-link $args: status" "$FB_STATUS" 0
  fb_expect_file "$FB_STDOUT" "$WANT"
done
follow "$WANT" 0 "$FILE_URI" "" ""

fb_finish
