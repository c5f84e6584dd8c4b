#!/usr/bin/env bash
# Every file manager that can reveal, on the real road: Thunar, GNOME Files
# (Nautilus), Nemo, Caja and Dolphin. For each one, as on a desktop where it
# is not running yet: an X server (Xvfb), a fresh private session bus whose
# only service file is that manager's org.freedesktop.FileManager1 service,
# and a desktop user that is not root (user nobody when the test runs as
# root; otherwise the calling user) with the handler installed in a
# throwaway HOME. Then these links, written as docs/links.md says (each path
# element encoded twice), run through the installed launcher as the desktop
# entry runs it:
#
#   - a file whose name holds a blank, a comma, a single quote, "#", "%" and
#     non-ASCII letters, in a folder whose name holds a blank: the bus starts
#     the manager, which shows that folder with exactly that file selected;
#   - a folder: its parent is shown with the folder selected;
#   - a file that does not exist in a folder that does: a window on its
#     folder appears (the manager shows the folder itself, or, where it
#     answers with an error, FolderBeacon opens the folder);
#   - a file two folders below what exists, Old projects/Gone/2026/plan.txt:
#     a window on "Old projects";
#   - a share link whose sub-folder was renamed,
#     folderbeacon://fs/data/Gone%2520folder/x.txt, with the administrator's
#     list saying that the shares of "fs" are mounted below a folder where
#     "data" exists (a plain folder stands for the mount; no server is
#     contacted): a window on "data".
#
# FolderBeacon must exit 0 with nothing on standard error each time. For
# the last three, no other window may appear (fbm_reveal_alone): the
# managers' error dialogs are windows of their own. The
# selection is read the way a user would copy it: Ctrl+C in the window, then
# the clipboard's text/uri-list must name exactly the one item. The log
# shows each manager's time from the link to its window, cold (the bus
# starts the manager) and warm (the manager runs already).
#
# "Copy FolderBeacon link" too: the desktop user has run
# folderbeacon-link --install-actions, a link reveals Zürich's "plan"
# 100%.txt, a key opens the selection's context menu (Shift+F10, or the
# Menu key in Dolphin), and the action is chosen by its label, as a user
# reads it: menu_choose.py moves down the menu from the keyboard and asks
# the accessibility bus (AT-SPI, started on each manager's bus) which item
# has the focus, entering "Scripts" on the way in GNOME Files and Caja. The
# clipboard must then hold exactly the link folderbeacon-link prints for
# the file, and that link, followed through the launcher by a manager the
# bus starts afresh, must select exactly the file. (GNOME Files and Caja
# garble a "%" in the names they hand to scripts as arguments, "100%.txt"
# arriving as "100txt"; the scripts read the selected URIs from the
# environment instead.)
#
# What the machine has installed must not change what a manager shows. Each
# manager sees data folders of the test's own (XDG_DATA_DIRS): the
# system's, but with an applications folder that holds only the manager's
# own desktop entries and a decoy application that claims text/plain,
# inode/directory and mailto links, and configuration folders
# (XDG_CONFIG_DIRS) without the system's MIME defaults. So another
# package's "Open With" or "Email…" item never appears, while the decoy
# makes every menu longer than on a bare machine; the action is found by
# its label all the same, and the decoy must never be started. Choosing by
# label rather than by position is what makes the menus' length harmless;
# the controlled view keeps the rest of each manager (its folder opener,
# its menus) the same on every machine.
#
#   bash tests/integration/filemanagers_test.sh build/folderbeacon
# (folderbeacon-link is taken from beside folderbeacon)
#
# FOLDERBEACON_FILE_MANAGERS="thunar nemo" runs only these (default: all
# five). FOLDERBEACON_MENU_SHOTS=DIR keeps a picture of the screen with the
# context menu open. FOLDERBEACON_SCREENSHOTS=DIR keeps a small picture of each revealed
# file as DIR/filemanager-NAME.png. On a failure a picture of the whole
# screen goes to FOLDERBEACON_FAILURE_DIR (default: filemanagers-failures
# in the current folder).
# Exit status: 0 passed, 1 failed, 2 broken set-up, 77 skipped (no manager
# or desktop tool installed and CI not set; with CI set a missing one fails).
# shellcheck disable=SC2317  # the predicates below run through fb_wait_until
set -u
exec </dev/null

here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=tests/integration/lib.sh
source "$here/lib.sh"
# shellcheck source=tests/integration/desktop_lib.sh
source "$here/desktop_lib.sh"
# shellcheck source=tests/integration/filemanager_lib.sh
source "$here/filemanager_lib.sh"
fb_setup "${1:?usage: filemanagers_test.sh PATH_TO_FOLDERBEACON}"
link_exe=$(dirname "$FB_EXE")/folderbeacon-link
[ -x "$link_exe" ] || fb_die "not built: $link_exe"

shots=${FOLDERBEACON_SCREENSHOTS:-}
[ -n "$shots" ] && shots=$(realpath -m -- "$shots")
FBM_FAILURE_DIR=${FOLDERBEACON_FAILURE_DIR:-}
FBM_MENU_SHOTS=${FOLDERBEACON_MENU_SHOTS:-}

fbm_require_tools
# shellcheck disable=SC2086  # a list of names
fbm_choose_managers ${FOLDERBEACON_FILE_MANAGERS:-thunar nautilus nemo caja dolphin}
started=$SECONDS

fbd_desktop_env
fbm_desktop_user
# Tall enough that no context menu is cut off.
fb_start_x 1024x1280

name="Q3 report, Zürich's #1 at 100%.txt"
action_name="Zürich's \"plan\" 100%.txt"
# Neighbours in every folder, so that a selection means the right item.
others=("Q1 report.txt" "Q2 report.txt" "Q4 report.txt")

# make_folder DIR: DIR, as the desktop user, with the target file and its
# neighbours.
make_folder() {
  local f
  fbm_as_user mkdir -p "$1" || fb_die "cannot create $1"
  for f in "$name" "${others[@]}"; do
    fbm_as_user touch "$1/$f" || fb_die "cannot create $1/$f"
  done
}

# reveal WHAT PATH FOLDER [SELECTED]: fbm_reveal of the link to PATH, written
# as docs/links.md teaches.
reveal() {
  local what=$1 path=$2
  shift 2
  fbm_reveal "$what" "$(fb_link_url "$path")" "$@"
}
# reveal_alone WHAT PATH FOLDER: the same through fbm_reveal_alone.
reveal_alone() {
  local what=$1 path=$2
  shift 2
  fbm_reveal_alone "$what" "$(fb_link_url "$path")" "$@"
}

app=$(fbd_copy_exe "Folder Beacon")
# The actions name folderbeacon-link by its path, which the desktop user
# must reach.
if ! mkdir -p "$FB_ROOT/bin" || ! cp "$link_exe" "$FB_ROOT/bin/" ||
  ! chmod 755 "$FB_ROOT/bin" "$FB_ROOT/bin/folderbeacon-link"; then
  fb_die "cannot copy $link_exe"
fi
link_app=$FB_ROOT/bin/folderbeacon-link
timings=()
for FBM_CURRENT in "${FBM_MANAGERS[@]}"; do
  current=$FBM_CURRENT
  fbm_begin_round
  fbm_start_bus
  fbm_as_user "$app" --install >>"$FBM_LOG" 2>&1 || fb_fail "$current: --install failed"
  fbm_as_user env PATH="$FBD_SYSTEM_PATH" "$link_app" --install-actions >>"$FBM_LOG" 2>&1 ||
    fb_fail "$current: --install-actions failed"
  # The desktop's own folder opener, for a manager that leaves a missing
  # item to FolderBeacon's folder fallback (its entry is in the view).
  fbm_as_user timeout 20 xdg-mime default "${FBM_FOLDER_ENTRY[$current]}" inode/directory >>"$FBM_LOG" 2>&1
  docs=$HOME/Documents
  # The administrator's list: every share of the server "fs" is mounted
  # below $shares/fs (the round's view of the configuration folders holds it).
  shares=$FBM_ROUND/shares
  list=$XDG_CONFIG_DIRS/folderbeacon/servers
  if ! mkdir -p "${list%/*}" || ! printf 'fs %s/fs/\n' "$shares" >"$list" || ! chmod -R a+rX "${list%/*}"; then
    fb_die "cannot write the list"
  fi

  if fbm_file_manager_running; then fb_fail "$current: org.freedesktop.FileManager1 has an owner before the first link"; fi
  make_folder "$docs/Quarterly reports"
  cold="" warm=""
  if reveal "a file" "$docs/Quarterly reports/$name" "$docs/Quarterly reports" "$docs/Quarterly reports/$name"; then
    cold=$FBM_TOOK
    fb_log "ok $current: the bus started it, it shows \"Quarterly reports\" with \"$name\" selected ($cold s)"
    # The selection has been copied, so it is painted too.
    if [ -n "$shots" ]; then
      if fbm_save_screenshot "$FBM_WID" "$shots/filemanager-$current.png" 480; then
        fb_log "screenshot $shots/filemanager-$current.png"
      else
        fb_fail "$current: no screenshot saved to $shots/filemanager-$current.png"
      fi
    fi
  fi

  # The action on a file of its own (see the header for why not "%").
  copied=""
  make_folder "$docs/Shared"
  fbm_as_user touch "$docs/Shared/$action_name" || fb_die "cannot create $action_name"
  if reveal "a file for the action" "$docs/Shared/$action_name" "$docs/Shared" "$docs/Shared/$action_name"; then
    if want=$("$link_app" -- "$docs/Shared/$action_name"); then
      fbm_copy_by_action "$want" && copied=$want
    else
      fb_fail "$current: folderbeacon-link $docs/Shared/$action_name failed"
    fi
  fi

  make_folder "$docs/Projects/Plans 2027"
  fbm_file_manager_running || fb_fail "$current: org.freedesktop.FileManager1 has no owner after the first link"
  if reveal "a folder" "$docs/Projects/Plans 2027" "$docs/Projects" "$docs/Projects/Plans 2027"; then
    warm=$FBM_TOOK
    fb_log "ok $current: it shows \"Projects\" with \"Plans 2027\" selected ($warm s)"
  fi

  make_folder "$docs/Archive"
  if reveal_alone "a missing file" "$docs/Archive/Q3 report, gone.txt" "$docs/Archive"; then
    fb_log "ok $current: for a missing file it shows \"Archive\", no other window ($FBM_TOOK s)"
  fi

  make_folder "$docs/Old projects"
  if reveal_alone "below a missing folder" "$docs/Old projects/Gone/2026/plan.txt" "$docs/Old projects"; then
    fb_log "ok $current: two folders below what exists it shows \"Old projects\", no other window ($FBM_TOOK s)"
  fi

  # A share in the administrator's folder (a plain folder stands for the
  # mount) whose sub-folder was renamed.
  if ! mkdir -p "$shares/fs/data" || ! touch "$shares/fs/data/${others[0]}" || ! chmod -R a+rX "$shares"; then
    fb_die "cannot create $shares/fs/data"
  fi
  if fbm_reveal_alone "a share's missing folder" "folderbeacon://fs/data/Gone%2520folder/x.txt" "$shares/fs/data"; then
    fb_log "ok $current: for a share's missing folder it shows \"data\", no other window ($FBM_TOOK s)"
  fi

  timings+=("$current: cold ${cold:-?} s, warm ${warm:-?} s")
  fbm_end_round
  [ ! -e "$FBM_DECOY_MARK" ] || fb_fail "$current: the decoy application was started"

  # The copied link, followed by a manager that the bus starts afresh, so
  # that no window or selection of before can pass for the answer.
  if [ -n "$copied" ]; then
    fbm_start_bus
    if fbm_reveal "the copied link" "$copied" "$docs/Shared" "$docs/Shared/$action_name"; then
      fb_log "ok $current: the copied link shows \"Shared\" with \"$action_name\" selected ($FBM_TOOK s)"
    fi
    fbm_end_round
  fi
done

fb_log "time from the link to the window (cold: started by the bus; warm: already running):"
for t in "${timings[@]}"; do fb_log "  $t"; done
fb_log "$((SECONDS - started)) s"
fb_finish
