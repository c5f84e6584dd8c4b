#!/usr/bin/env bash
# --install and --uninstall lose none of the user's data, with the real
# xdg-utils and GLib tools in throwaway homes. Each row of the table at the
# end prepares a home, acts on it, and compares a snapshot of the home (paths,
# types, modes, link targets, contents) with what it must hold afterwards:
#
#   symlinks           links at both install paths are replaced by the new
#                      files; the files they name stay as they were
#   killed             installs killed (SIGKILL) in the middle of a write or a
#                      few milliseconds after their start leave each file
#                      old or new and whole, never empty or cut
#   full_disk          on a full file system a reinstall fails and changes
#                      nothing, and a fresh install leaves no empty launcher
#   concurrent         two copies of the program installing at the same
#                      moment keep the user's other MIME defaults and leave
#                      one whole launcher
#   install_uninstall  an install and an uninstall at once leave both files
#                      or neither
#   foreign            uninstall leaves a launcher or a desktop entry that is
#                      not ours, says so, and removes a link but not what it
#                      names
#
# The program's writes are slowed by a preload library (FB_SLOW_WRITE_LIB,
# set by CTest) so that kills and races land inside them; without it the
# rounds still run, with smaller windows. full_disk mounts a small tmpfs and
# needs root; elsewhere it is skipped (with CI set, failing to mount as root
# is a failure).
#
#   FB_SLOW_WRITE_LIB=build/tests/libfb_slow_write.so \
#     bash tests/integration/install_safety_test.sh build/folderbeacon
#
# Exit status: 0 passed, 1 failed, 2 broken set-up, 77 skipped (a tool is
# missing and CI is not set).
set -u
exec </dev/null
umask 022

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
fb_setup "${1:?usage: install_safety_test.sh PATH_TO_FOLDERBEACON}"
fbd_require_tools xdg-mime gio xdg-open gdbus dbus-send setsid sha1sum mkfifo
fbd_desktop_env

KILL_ROUNDS=100
KILL_MAX_USEC=5000
RACE_ROUNDS=40
UNINSTALL_ROUNDS=10

exe_a=$(fbd_copy_exe a)
exe_b=$(fbd_copy_exe copy-b-with-a-longer-name)
# The program with the system PATH; `slow` adds the preload library.
run_env=(env PATH="$FBD_SYSTEM_PATH")
slow=("${run_env[@]}")
if [ -n "${FB_SLOW_WRITE_LIB:-}" ]; then
  [ -f "$FB_SLOW_WRITE_LIB" ] || fb_die "no preload library at $FB_SLOW_WRITE_LIB"
  # A preloaded library comes before the sanitizer runtime of a sanitized build.
  slow+=(LD_PRELOAD="$FB_SLOW_WRITE_LIB" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
else
  fb_log "FB_SLOW_WRITE_LIB is not set: writes run at full speed"
fi

launcher_of() { printf '%s\n' "$1/.local/bin/folderbeacon-handler"; }
entry_of() { printf '%s\n' "$1/.local/share/applications/folderbeacon.desktop"; }
# The desktop entry for HOME (which needs no quoting in these tests).
entry_text() {
  printf '[Desktop Entry]\nType=Application\nName=FolderBeacon\nExec=%s %%u\nNoDisplay=true\nTerminal=false\nStartupNotify=true\nMimeType=x-scheme-handler/folderbeacon;\n' \
    "$(launcher_of "$1")"
}
# The user's MIME defaults before and after our registration.
mimeapps_before() {
  printf '[Default Applications]\ntext/plain=mine.desktop\nx-scheme-handler/folderbeacon=other.desktop\nimage/png=viewer.desktop\n\n[Added Associations]\nimage/png=viewer.desktop;\n'
}
mimeapps_after() { mimeapps_before | sed 's/=other.desktop$/=folderbeacon.desktop/'; }

want_texts=$FB_ROOT/want-texts
mkdir -p "$want_texts"
fbd_launcher_text "$exe_a" >"$want_texts/launcher-a"
fbd_launcher_text "$exe_b" >"$want_texts/launcher-b"
mimeapps_after >"$want_texts/mimeapps"

# The checks below run once per round, so they use shell builtins only.
# read_text FILE: TEXT becomes the content of FILE ("" when unreadable).
read_text() {
  TEXT=
  IFS= read -r -d '' TEXT <"$1" 2>/dev/null
  return 0
}
read_text "$want_texts/launcher-a" && want_launcher_a=$TEXT
read_text "$want_texts/launcher-b" && want_launcher_b=$TEXT
read_text "$want_texts/mimeapps" && want_mimeapps=$TEXT
shopt -s nullglob

# Every item below DIR, one a line: type, mode, path, then the start of the
# content's SHA-1 for a file or the target for a symbolic link. The desktop
# database (mimeinfo.cache), which update-desktop-database derives from the
# entries where it is installed, is left out: it is nobody's data.
snapshot() {
  (
    cd -- "$1" || exit 1
    find . -mindepth 1 -not -path ./.local/share/applications/mimeinfo.cache -printf '%y %m %p\t%l\n' | LC_ALL=C sort | while IFS=$'\t' read -r item target; do
      case $item in
        f*) printf '%s %s\n' "$item" "$(sha1sum <"${item#* * }" | cut -c1-16)" ;;
        l*) printf '%s -> %s\n' "$item" "$target" ;;
        *) printf '%s\n' "$item" ;;
      esac
    done
  )
}

# A fresh home for a row, and a directory beside it for what it must hold.
new_home() {
  fbd_use_home "$FB_ROOT/homes/$1"
  WANT=$FB_ROOT/want/$1
  mkdir -p "$WANT"
  LAUNCHER=$(launcher_of "$HOME")
  ENTRY=$(entry_of "$HOME")
  want_entry=$(entry_text "$HOME")$'\n'
}
# WANT becomes a copy of the home as it is now.
want_as_now() { cp -a -- "$HOME/." "$WANT/"; }
# Puts our launcher for copy WHICH (a or b), our desktop entry and the
# registered MIME default into DIR.
put_installed() {
  local dir=$1 which=$2
  mkdir -p "$dir/.local/bin" "$dir/.local/share/applications" "$dir/.config"
  rm -f "$(launcher_of "$dir")" "$(entry_of "$dir")"
  cp "$want_texts/launcher-$which" "$(launcher_of "$dir")" && chmod 755 "$(launcher_of "$dir")"
  entry_text "$HOME" >"$(entry_of "$dir")" && chmod 644 "$(entry_of "$dir")"
  cp "$want_texts/mimeapps" "$dir/.config/mimeapps.list" && chmod 644 "$dir/.config/mimeapps.list"
}
expect_home() {
  local got want
  got=$(snapshot "$HOME")
  want=$(snapshot "$WANT")
  [ "$got" == "$want" ] && return 0
  fb_fail "$1: the home differs from what it must hold"
  diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") | sed 's/^/    /' >&2
  return 1
}
# LEFTOVERS: how many temporary files a killed run left in the install
# folders, for the next run to remove.
count_leftovers() {
  local found=("$HOME"/.local/bin/.folderbeacon-handler.?????? "$HOME"/.local/share/applications/.folderbeacon.desktop.??????)
  LEFTOVERS=${#found[@]}
}
# LAUNCHER_IS: "a" or "b" when the launcher is a file holding the whole
# text for that copy, "missing", or "bad".
check_launcher() {
  if [ -L "$LAUNCHER" ]; then
    LAUNCHER_IS=bad
  elif [ ! -e "$LAUNCHER" ]; then
    LAUNCHER_IS=missing
  else
    read_text "$LAUNCHER"
    case $TEXT in
      "$want_launcher_a") LAUNCHER_IS=a ;;
      "$want_launcher_b") LAUNCHER_IS=b ;;
      *) LAUNCHER_IS="bad (${#TEXT} bytes)" ;;
    esac
  fi
}
# ENTRY_IS: "whole", "missing" or "bad".
check_entry() {
  if [ -L "$ENTRY" ]; then
    ENTRY_IS=bad
  elif [ ! -e "$ENTRY" ]; then
    ENTRY_IS=missing
  else
    read_text "$ENTRY"
    if [ "$TEXT" == "$want_entry" ]; then ENTRY_IS=whole; else ENTRY_IS="bad (${#TEXT} bytes)"; fi
  fi
}
# MIMEAPPS_IS: "whole", or the lines it holds.
check_mimeapps() {
  read_text "$XDG_CONFIG_HOME/mimeapps.list"
  if [ "$TEXT" == "$want_mimeapps" ]; then MIMEAPPS_IS=whole; else MIMEAPPS_IS="lost defaults: ${TEXT//$'\n'/ }"; fi
}

# Two commands started at the same moment: both wait on a FIFO until both
# are ready. race CMD1... -- CMD2...; sets RACE1 and RACE2 to the statuses.
mkfifo "$FB_ROOT/ready" "$FB_ROOT/go" || fb_die "mkfifo failed"
exec {ready_fd}<>"$FB_ROOT/ready" {go_fd}<>"$FB_ROOT/go"
racer() {
  printf 'r\n' >&"$ready_fd"
  read -r _ <&"$go_fd"
  exec {ready_fd}>&- {go_fd}>&-
  exec timeout --kill-after=5 "$FB_RUN_TIMEOUT" "$@"
}
race() {
  local first=() pid1 pid2 _
  while [ "$1" != -- ]; do first+=("$1"); shift; done
  shift
  racer "${first[@]}" >"$FB_LOG/race1.out" 2>&1 &
  pid1=$!
  racer "$@" >"$FB_LOG/race2.out" 2>&1 &
  pid2=$!
  if ! read -t "$FB_WAIT" -r _ <&"$ready_fd" || ! read -t "$FB_WAIT" -r _ <&"$ready_fd"; then
    fb_die "the racers did not get ready"
  fi
  printf 'g\ng\n' >&"$go_fd"
  wait "$pid1"
  RACE1=$?
  wait "$pid2"
  RACE2=$?
}

# Pauses without starting a process: a read that times out on a FIFO that
# never delivers.
mkfifo "$FB_ROOT/never" || fb_die "mkfifo failed"
exec {never_fd}<>"$FB_ROOT/never"
pause_usec() { read -t "$(printf '%d.%06d' $(($1 / 1000000)) $(($1 % 1000000)))" -r -u "$never_fd" _; }

# --- the rows ---------------------------------------------------------------

row_symlinks() {
  new_home symlinks
  mkdir -p "$HOME/dotfiles" "$HOME/.local/bin" "$HOME/.local/share/applications" "$HOME/.config"
  printf '#!/bin/sh\necho my own opener\n' >"$HOME/dotfiles/open-link"
  chmod 755 "$HOME/dotfiles/open-link"
  printf '[Desktop Entry]\nType=Application\nName=Mine\nExec=/usr/bin/mine %%u\n' >"$HOME/dotfiles/mine.desktop"
  ln -s ../../dotfiles/open-link "$(launcher_of "$HOME")"
  ln -s ../../../dotfiles/mine.desktop "$(entry_of "$HOME")"
  mimeapps_before >"$XDG_CONFIG_HOME/mimeapps.list"
  want_as_now
  put_installed "$WANT" a
  fbd_run "${run_env[@]}" "$exe_a" --install
  fbd_expect_status "--install over links" 0
  expect_home "links at the install paths"
}

row_killed() {
  new_home killed
  mkdir -p "$XDG_CONFIG_HOME"
  mimeapps_before >"$XDG_CONFIG_HOME/mimeapps.list"
  fbd_run "${run_env[@]}" "$exe_a" --install
  fbd_expect_status "--install before the kills" 0 || return
  put_installed "$WANT" a
  # Writes that an install makes through the preload library: the launcher
  # and the desktop entry, in chunks of 8 bytes.
  local writes=$(((${#want_launcher_b} + 7) / 8 + (${#want_entry} + 7) / 8))
  local i j exe before status pid kill_at kept=0 replaced=0 finished=0 left=0 bad=0 start=$SECONDS
  for ((i = 1; i <= KILL_ROUNDS; i++)); do
    if ((i % 2)); then exe=$exe_b; else exe=$exe_a; fi
    check_launcher
    before=$LAUNCHER_IS
    # In a session of its own, so that the commands it started can be
    # waited for after it is killed. Half the rounds are killed a few
    # milliseconds after the start; the other half by the preload library in
    # place of a random write, and a few of those go past the last write and
    # finish.
    if ((i % 4 < 2)); then
      j=$(((RANDOM * 32768 + RANDOM) % (KILL_MAX_USEC + 1)))
      kill_at="$j µs after the start"
      setsid "${slow[@]}" "$exe" --install >/dev/null 2>&1 &
      pid=$!
      pause_usec "$j"
      kill -KILL "$pid" 2>/dev/null
    else
      j=$((RANDOM % (writes + 4) + 1))
      kill_at="at write $j of $writes"
      setsid timeout --kill-after=5 "$FB_RUN_TIMEOUT" \
        "${slow[@]}" FB_SLOW_WRITE_KILL_AT=$j "$exe" --install >/dev/null 2>&1 &
      pid=$!
    fi
    { wait "$pid"; } 2>/dev/null
    status=$?
    check_launcher
    check_entry
    count_leftovers
    if [ "$status" = 0 ]; then
      finished=$((finished + 1))
    elif [ "$LAUNCHER_IS" == "$before" ]; then
      kept=$((kept + 1))
    else
      replaced=$((replaced + 1))
    fi
    ((LEFTOVERS > 0)) && left=$((left + 1))
    # xdg-mime may still be running: wait for the session to end.
    for ((j = 0; j < FB_WAIT * 100; j++)); do
      kill -0 -- "-$pid" 2>/dev/null || break
      pause_usec 10000
    done
    check_mimeapps
    if [[ $LAUNCHER_IS != [ab] || $ENTRY_IS != whole || $MIMEAPPS_IS != whole ]]; then
      bad=$((bad + 1))
      ((bad <= 3)) && fb_fail "killed install, round $i (status $status, killed $kill_at):" \
        "launcher $LAUNCHER_IS, desktop entry $ENTRY_IS, mimeapps.list $MIMEAPPS_IS"
    fi
  done
  fb_log "killed: $KILL_ROUNDS rounds in $((SECONDS - start)) s: $kept killed with the launcher unchanged," \
    "$replaced killed after replacing it, $finished finished; $left left a temporary file;" \
    "$bad broke a file"
  ((bad == 0)) || fb_fail "killed install: $bad of $KILL_ROUNDS rounds broke a file"
  # The next install removes the leftovers.
  fbd_run "${run_env[@]}" "$exe_a" --install
  fbd_expect_status "--install after the kills" 0
  fbd_run "${run_env[@]}" "$exe_a" --check
  fbd_expect_status "--check after the kills" 0
  expect_home "after the kills and one more install"
}

row_full_disk() {
  if [ "$(id -u)" != 0 ]; then
    fb_log "SKIP full_disk: mounting a small tmpfs as the home needs root"
    return
  fi
  new_home full_disk
  if ! mount -t tmpfs -o size=256k,mode=755 fb-full-disk "$HOME"; then
    if [ -n "${CI:-}" ]; then
      fb_fail "full_disk: cannot mount a tmpfs as root"
    else
      fb_log "SKIP full_disk: cannot mount a tmpfs here"
    fi
    return
  fi
  FULL_DISK_MOUNT=$HOME
  # A launcher longer than a page: its path is over 2 KiB.
  local long i dir=long exe_long
  long=$(printf 'l%.0s' {1..220})
  for i in {1..10}; do dir+=/$long; done
  exe_long=$(fbd_copy_exe "$dir")
  mkdir -p "$XDG_CONFIG_HOME" && mimeapps_before >"$XDG_CONFIG_HOME/mimeapps.list"
  fbd_run "${run_env[@]}" "$exe_a" --install
  fbd_expect_status "--install on the small file system" 0
  dd if=/dev/zero of="$HOME/filler" bs=4k 2>/dev/null
  want_as_now
  fbd_run "${slow[@]}" "$exe_long" --install
  fbd_expect_status "--install on a full file system" 1
  fbd_expect_output "$FB_STDERR" \
    "install failed: write $(launcher_of "$HOME"): no space left on device"$'\n'
  expect_home "a reinstall on a full file system"

  # A fresh install: the folders exist, the files do not.
  rm -rf "$HOME/.local" "$HOME/filler" "$WANT"
  mkdir -p "$HOME/.local/bin" "$HOME/.local/share/applications" "$WANT"
  dd if=/dev/zero of="$HOME/filler" bs=4k 2>/dev/null
  want_as_now
  fbd_run "${slow[@]}" "$exe_a" --install
  fbd_expect_status "fresh --install on a full file system" 1
  fbd_expect_output "$FB_STDERR" \
    "install failed: write $(launcher_of "$HOME"): no space left on device"$'\n'
  expect_home "a fresh install on a full file system"
  umount "$HOME" && FULL_DISK_MOUNT=
}

row_concurrent() {
  local i bad=0 a=0 b=0 start=$SECONDS
  new_home concurrent
  mkdir -p "$XDG_CONFIG_HOME"
  for ((i = 1; i <= RACE_ROUNDS; i++)); do
    mimeapps_before >"$XDG_CONFIG_HOME/mimeapps.list"
    race "${slow[@]}" "$exe_a" --install -- "${slow[@]}" "$exe_b" --install
    check_launcher
    check_entry
    check_mimeapps
    count_leftovers
    case $LAUNCHER_IS in a) a=$((a + 1)) ;; b) b=$((b + 1)) ;; esac
    if [[ $RACE1/$RACE2 != 0/0 || $LAUNCHER_IS != [ab] || $ENTRY_IS != whole || $MIMEAPPS_IS != whole ]] ||
      ((LEFTOVERS > 0)); then
      bad=$((bad + 1))
      if ((bad <= 3)); then
        fb_fail "concurrent, round $i: statuses $RACE1/$RACE2, launcher $LAUNCHER_IS," \
          "desktop entry $ENTRY_IS, mimeapps.list $MIMEAPPS_IS, $LEFTOVERS temporary files"
        sed 's/^/    /' "$FB_LOG/race1.out" "$FB_LOG/race2.out" >&2
      fi
    fi
  done
  fb_log "concurrent: $RACE_ROUNDS pairs in $((SECONDS - start)) s, $bad broke something;" \
    "the launcher was left by copy a $a times, by copy b $b times"
  ((bad == 0)) || fb_fail "concurrent: $bad of $RACE_ROUNDS pairs broke something"
  [[ $LAUNCHER_IS == [ab] ]] && put_installed "$WANT" "$LAUNCHER_IS"
  expect_home "concurrent, after the last pair"
}

row_install_uninstall() {
  local i bad=0 installed=0
  new_home install_uninstall
  mkdir -p "$XDG_CONFIG_HOME"
  for ((i = 1; i <= UNINSTALL_ROUNDS; i++)); do
    mimeapps_before >"$XDG_CONFIG_HOME/mimeapps.list"
    fbd_run "${run_env[@]}" "$exe_a" --install
    fbd_expect_status "--install before the race" 0 || return
    # Whichever comes second decides: both files of copy b, or neither.
    race "${slow[@]}" "$exe_b" --install -- "${slow[@]}" "$exe_a" --uninstall
    check_launcher
    check_entry
    count_leftovers
    [ "$LAUNCHER_IS/$ENTRY_IS" == b/whole ] && installed=$((installed + 1))
    if [[ $RACE1/$RACE2 != 0/0 || ($LAUNCHER_IS/$ENTRY_IS != b/whole && $LAUNCHER_IS/$ENTRY_IS != missing/missing) ]] ||
      ((LEFTOVERS > 0)); then
      bad=$((bad + 1))
      ((bad <= 3)) && fb_fail "install_uninstall, round $i: statuses $RACE1/$RACE2," \
        "launcher $LAUNCHER_IS, desktop entry $ENTRY_IS"
    fi
  done
  fb_log "install_uninstall: $UNINSTALL_ROUNDS pairs, $installed ended installed, $bad broke something"
  ((bad == 0)) || fb_fail "install_uninstall: $bad of $UNINSTALL_ROUNDS pairs broke something"
}

row_foreign() {
  local entry_kept launcher_kept
  entry_kept=": not a FolderBeacon desktop entry (its Exec line does not run the launcher), left in place"
  launcher_kept=": not a FolderBeacon launcher script (no marker line), left in place"

  new_home foreign
  mkdir -p "$HOME/.local/bin" "$HOME/.local/share/applications"
  printf '#!/bin/sh\necho my own script\n' >"$(launcher_of "$HOME")"
  chmod 755 "$(launcher_of "$HOME")"
  printf '[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other %%u\n' >"$(entry_of "$HOME")"
  want_as_now
  fbd_run "${run_env[@]}" "$exe_a" --uninstall
  fbd_expect_status "--uninstall of foreign files" 1
  fbd_expect_output "$FB_STDERR" \
    "uninstall failed: remove $(entry_of "$HOME")$entry_kept; remove $(launcher_of "$HOME")$launcher_kept"$'\n'
  fbd_expect_output "$FB_STDOUT" ""
  expect_home "uninstall of a foreign launcher and desktop entry"

  # Our launcher with the user's own entry: the launcher goes, the entry stays.
  new_home foreign_entry
  put_installed "$HOME" a
  printf '[Desktop Entry]\nType=Application\nName=Mine\nExec=/usr/bin/mine %%u\n' >"$(entry_of "$HOME")"
  want_as_now
  rm "$(launcher_of "$WANT")"
  fbd_run "${run_env[@]}" "$exe_a" --uninstall
  fbd_expect_status "--uninstall of a foreign desktop entry" 1
  fbd_expect_output "$FB_STDERR" "uninstall failed: remove $(entry_of "$HOME")$entry_kept"$'\n'
  expect_home "uninstall beside a foreign desktop entry"

  # A dotfile manager links our launcher: the link goes, its file stays.
  new_home linked_launcher
  put_installed "$HOME" a
  mkdir -p "$HOME/dotfiles"
  mv "$(launcher_of "$HOME")" "$HOME/dotfiles/handler"
  ln -s ../../dotfiles/handler "$(launcher_of "$HOME")"
  want_as_now
  rm "$(launcher_of "$WANT")" "$(entry_of "$WANT")"
  fbd_run "${run_env[@]}" "$exe_a" --uninstall
  fbd_expect_status "--uninstall of a linked launcher" 0
  expect_home "uninstall of a linked launcher"
}

FULL_DISK_MOUNT=
trap 'status=$?; [ -n "$FULL_DISK_MOUNT" ] && umount "$FULL_DISK_MOUNT"; (exit $status); fb_cleanup' EXIT

for row in symlinks killed full_disk concurrent install_uninstall foreign; do
  fb_log "row $row"
  "row_$row"
done
fb_finish
