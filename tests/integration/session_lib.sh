# shellcheck shell=bash
# Helpers for the tests that run a whole desktop session as its user: the
# display server, the session bus and the applications all run as a user
# who is not root (nobody when the test runs as root, else the caller), in
# the throwaway HOME that fb_setup made. Source it after lib.sh and
# desktop_lib.sh, after fb_setup:
#
#   fbs_become_user                  HOME and FB_ROOT handed to the user;
#                                    on exit, fbs_end_marked before fb_cleanup
#   fbs_as_user CMD ARG...           run CMD as the user, system PATH, marked
#   fbs_start NAME CMD ARG...        start CMD as the user in the background,
#                                    its output in $FB_LOG/NAME.log; pid in
#                                    FBS_PID, recorded for the clean-up
#   fbs_start_bus SERVICE_FILE...    a private session bus run by the user,
#                                    activating only these services; exports
#                                    DBUS_SESSION_BUS_ADDRESS, pid in FBS_BUS_PID
#   fbs_end_marked                   end, by pid, every process that carries
#                                    this test's mark (what the bus and the
#                                    user's tools started) but the bus; a
#                                    wl-copy that serves the Wayland
#                                    selection is ended by clearing it
#
# Every process started through these carries FOLDERBEACON_TEST_MARK=FB_ROOT
# in its environment, and so does what they start, however it forks (a
# daemon that wl-copy leaves, a file manager the bus activates); that is how
# fbs_end_marked finds them, and it checks each against /proc before ending it.

fbs_become_user() {
  # shellcheck disable=SC2154  # set by the trap itself
  trap '_fbs_status=$?; fbs_end_marked; (exit $_fbs_status); fb_cleanup' EXIT
  if [ "$(id -u)" = 0 ]; then
    FBS_USER=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    chmod 755 "$FB_ROOT" || fb_die "cannot open $FB_ROOT to the desktop user"
    chown -R nobody:nogroup "$HOME" || fb_die "cannot hand $HOME to nobody"
  else
    FBS_USER=()
  fi
  export GSETTINGS_BACKEND=memory
}

fbs_as_user() {
  "${FBS_USER[@]}" env PATH="$FBD_SYSTEM_PATH" "FOLDERBEACON_TEST_MARK=$FB_ROOT" "$@"
}

fbs_start() {
  local name=$1
  shift
  # A simple command, not a function, so that $! is the process itself.
  "${FBS_USER[@]}" env PATH="$FBD_SYSTEM_PATH" "FOLDERBEACON_TEST_MARK=$FB_ROOT" "$@" >>"$FB_LOG/$name.log" 2>&1 &
  FBS_PID=$!
  fb_track_pid "$FBS_PID"
}

fbs_start_bus() {
  local dir=$FB_ROOT/services address=$FB_ROOT/bus.address
  mkdir -p "$dir" && cp -- "$@" "$dir/" || fb_die "cannot copy the service files"
  fb_bus_config "$dir" >"$FB_ROOT/bus.conf"
  rm -f "$address"
  fbs_start bus dbus-daemon --config-file="$FB_ROOT/bus.conf" --nofork --nopidfile --print-address=3 \
    3>"$address"
  FBS_BUS_PID=$FBS_PID
  _fbs_bus_listens() { [ -s "$address" ] || ! fb_pid_alive "$FBS_BUS_PID"; }
  fb_wait_until 10 _fbs_bus_listens
  [ -s "$address" ] || fb_die "dbus-daemon did not start: $(cat "$FB_LOG/bus.log")"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$address")
  export DBUS_SESSION_BUS_ADDRESS
}

_fbs_marked_pids() {
  local env pid
  while IFS= read -r env; do
    pid=${env#/proc/}
    printf '%s\n' "${pid%/environ}"
  done < <(grep -lzxF "FOLDERBEACON_TEST_MARK=$FB_ROOT" /proc/[0-9]*/environ 2>/dev/null)
}

_fbs_wl_copy_serves() {
  local pid
  for pid in $(_fbs_marked_pids); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = wl-copy ] && return 0
  done
  return 1
}

# wl-copy serves the selection from a folder it makes in /tmp, whatever
# TMPDIR says, until another client takes the selection or the compositor
# goes; then it removes the folder and ends. Ended by a signal, it leaves the
# folder behind. So while the compositor runs, the selection is cleared,
# which ends every wl-copy of the session that way.
fbs_release_clipboard() {
  [ -n "${WAYLAND_DISPLAY:-}" ] && _fbs_wl_copy_serves || return 0
  fbs_as_user timeout 5 wl-copy --clear >/dev/null 2>&1
  if fb_wait_until 5 eval '! _fbs_wl_copy_serves'; then
    fb_log "the Wayland selection is cleared: wl-copy ended by itself"
  else
    fb_log "wl-copy still serves after wl-copy --clear"
  fi
}

fbs_end_marked() {
  local pid start
  fbs_release_clipboard
  for pid in $(_fbs_marked_pids); do
    [ "$pid" = "${FBS_BUS_PID:-}" ] && continue
    start=$(fb_start_time "$pid") || continue
    [ -n "${FB_PID_START[$pid]:-}" ] || FB_PIDS+=("$pid")
    FB_PID_START[$pid]=$start
    fb_end_pid "$pid"
  done
}
