# Shared helpers for the integration tests. Source it from a test script:
#
#   source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#   fb_setup "$1"                      # $1: the built folderbeacon
#   fb_link_tools gdbus dbus-send      # real tools the program may find
#   fb_fake_tool xdg-open 0            # a stand-in that records its arguments
#   fb_start_bus                       # private session bus
#   fb_start_file_manager              # recording org.freedesktop.FileManager1
#   fb_run "$FB_EXE" 'folderbeacon:///tmp/x'
#   fb_expect_eq "exit status" "$FB_STATUS" 0
#   fb_expect_file "$FB_FM_RECORD" '{"method":"ShowItems","uris":["file:///tmp/x"],"startup":""}'
#   fb_finish                          # last line: exit status of the script
#
# Isolation. fb_setup makes a throwaway root (FB_ROOT, under /tmp) and points
# HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and
# TMPDIR into it, for the script and everything it starts; the real ~/.local
# and ~/.config are never touched, and what a program leaves in its
# temporary folder (a browser killed at the end, say) goes with FB_ROOT.
# XDG_DATA_DIRS and XDG_CONFIG_DIRS are a view of the test's own (fb_view):
# the system's data, but no installed application and no MIME default, so
# that what else the machine has installed (a system-wide folderbeacon.desktop
# too) changes no test. Desktop-selection variables
# (XDG_CURRENT_DESKTOP, DESKTOP_SESSION, ...) and the caller's session bus
# address are unset. The program under test gets PATH=$FB_BIN, a directory
# that holds only the tools a test put there (symbolic links to real tools,
# or recording fakes); the script itself keeps the caller's PATH.
#
# Processes. Only processes started here are ended, by the pid recorded when
# they started (checked against the start time that /proc gave then, so a
# reused pid is left alone). The EXIT trap ends them all and removes FB_ROOT
# (kept when FB_KEEP=1), read-only folders in it too. Every wait is bounded (FB_WAIT seconds, default 10;
# fb_run uses FB_RUN_TIMEOUT, default 30).
#
# Functions:
#   fb_setup EXE                 throwaway root and environment, EXIT trap
#   fb_view DIR [ENTRY...]       data and config dirs of the test's own in DIR:
#                                the system's, but applications holds only
#                                the desktop entries ENTRY... (paths) and
#                                there are no MIME defaults; exports
#                                XDG_DATA_DIRS (FB_SHARE) and XDG_CONFIG_DIRS
#   fb_link_tools NAME...        link the caller's NAME into FB_BIN
#   fb_hide_tools NAME...        remove NAME from FB_BIN
#   fb_fake_tool NAME STATUS     recording stand-in for NAME that exits STATUS
#   fb_fake_calls NAME           file of the fake's calls (see fb_fake_tool)
#   fb_fake_call NAME ARG...     the line the fake writes for that call
#   fb_bus_config SERVICE_DIR    a private bus's configuration ("" for no
#                                services), on standard output
#   fb_start_bus [SERVICE_DIR]   private bus; exports DBUS_SESSION_BUS_ADDRESS;
#                                with SERVICE_DIR, it activates the services
#                                whose files are there (and no others)
#   fb_stop_bus                  end it (no bus address afterwards)
#   fb_start_file_manager [--error NAME[:MESSAGE]]
#                                start the recording service; FB_FM_RECORD
#   fb_stop_file_manager         end it
#   fb_link_limit_on             the program's limit on links shown in a short
#                                time counts from here on (see fb_setup)
#   fb_pace_link                 a person's pace: returns once a second has
#                                passed since its last call (call it right
#                                before each link a test follows under the
#                                limit)
#   fb_run CMD ARG...            run with PATH=$FB_BIN, bounded; sets
#                                FB_STATUS, FB_STDOUT and FB_STDERR (files)
#   fb_hex TEXT                  TEXT as lower-case hex, two digits a byte
#   fb_percent_encode TEXT       every byte but A-Z a-z 0-9 - . _ ~ / as %XX
#   fb_link_plain PATH           folderbeacon:PATH, decoded once by the parser
#   fb_link_url PATH             folderbeacon://PATH, decoded twice (%25XX)
#   fb_wait_for_file FILE        bounded wait until FILE exists
#   fb_wait_until SECONDS CMD... run CMD every tenth of a second until it
#                                succeeds or SECONDS have passed (status 1)
#   fb_start_x [WxH]             Xvfb on a free display (FB_XVFB_PID);
#                                exports DISPLAY
#   fb_track_pid PID / fb_end_pid PID
#                                record a started process / end a recorded one
#   fb_log MSG, fb_fail MSG      progress line / count a failure
#   fb_expect_eq WHAT GOT WANT   byte comparison of two texts
#   fb_expect_file FILE [LINE...]  FILE holds exactly these lines; with no
#                                LINE, FILE is empty or missing
#   fb_finish                    summary; status 1 when anything failed

FB_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
FB_FAILURES=0
FB_PIDS=()
declare -A FB_PID_START=()

fb_log() { printf '%s\n' "-- $*" >&2; }

fb_fail() {
  printf '%s\n' "FAIL: $*" >&2
  FB_FAILURES=$((FB_FAILURES + 1))
}

# Stops the script at once; for broken set-up rather than wrong results.
fb_die() {
  printf '%s\n' "ERROR: $*" >&2
  exit 2
}

fb_setup() {
  [ $# -eq 1 ] || fb_die "usage: fb_setup PATH_TO_FOLDERBEACON"
  if [ ! -x "$1" ] || [ -d "$1" ]; then fb_die "not an executable: $1"; fi
  FB_EXE=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  FB_WAIT=${FB_WAIT:-10}
  FB_RUN_TIMEOUT=${FB_RUN_TIMEOUT:-30}
  FB_ROOT=$(mktemp -d /tmp/fb-it.XXXXXXXX) || fb_die "mktemp failed"
  trap fb_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  FB_BIN=$FB_ROOT/bin
  FB_LOG=$FB_ROOT/log
  export HOME=$FB_ROOT/home
  export XDG_CONFIG_HOME=$HOME/.config
  export XDG_DATA_HOME=$HOME/.local/share
  export XDG_CACHE_HOME=$HOME/.cache
  export XDG_RUNTIME_DIR=$HOME/.xdg-runtime
  # Open to every user, as /tmp is: some tests run programs as another user.
  export TMPDIR=$FB_ROOT/tmp
  mkdir -p "$FB_BIN" "$FB_LOG" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" \
    "$XDG_RUNTIME_DIR" "$TMPDIR" || fb_die "cannot create the throwaway home"
  chmod 700 "$XDG_RUNTIME_DIR"
  # The program's limit on links shown in a short time counts in the folder
  # XDG_RUNTIME_DIR/folderbeacon. Scripts run the program on tables of links
  # far faster than a person follows them, so a file stands in that folder's
  # place: the program then shows every link, uncounted. A test that follows
  # links the way a desktop user does turns the limit on (fb_link_limit_on)
  # and either follows them at a person's pace (fb_pace_link) or turns it on
  # afresh before each link, so that each starts from a fresh state; the
  # tests of the limit turn it on to count.
  : >"$XDG_RUNTIME_DIR/folderbeacon"
  chmod 1777 "$TMPDIR"
  fb_view "$FB_ROOT/view"
  unset DBUS_SESSION_BUS_ADDRESS DBUS_STARTER_ADDRESS DBUS_STARTER_BUS_TYPE \
    XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION \
    GNOME_DESKTOP_SESSION_ID BROWSER XDG_ACTIVATION_TOKEN DESKTOP_STARTUP_ID
  fb_log "root $FB_ROOT, executable $FB_EXE"
}

# What the machine has installed must not change a test: other applications'
# desktop entries and the system's MIME defaults stay out of sight, as do
# /usr/local and anything a package of this program installed system-wide.
# The rest of /usr/share (MIME types, GSettings schemas, D-Bus and portal
# files, icons) and of /etc/xdg is linked in as it is.
fb_view() {
  local dir=$1 item
  shift
  mkdir -p -- "$dir/share/applications" "$dir/xdg" || fb_die "cannot create $dir"
  for item in /usr/share/*; do
    [ "$item" = /usr/share/applications ] || ln -sfn -- "$item" "$dir/share/" || fb_die "cannot link $item"
  done
  for item in /etc/xdg/*; do
    case ${item##*/} in mimeapps.list | *-mimeapps.list) continue ;; esac
    ln -sfn -- "$item" "$dir/xdg/" || fb_die "cannot link $item"
  done
  for item in "$@"; do
    cp -- "$item" "$dir/share/applications/" || fb_die "cannot copy $item"
  done
  if (($# > 0)) && command -v update-desktop-database >/dev/null; then
    update-desktop-database "$dir/share/applications" || fb_die "update-desktop-database failed"
  fi
  chmod -R a+rX -- "$dir/share/applications" "$dir/xdg"
  FB_SHARE=$dir/share
  export XDG_DATA_DIRS=$FB_SHARE XDG_CONFIG_DIRS=$dir/xdg
}

fb_cleanup() {
  local status=$? i
  for ((i = ${#FB_PIDS[@]} - 1; i >= 0; i--)); do
    fb_end_pid "${FB_PIDS[i]}"
  done
  if [ "${FB_KEEP:-0}" = 1 ]; then
    fb_log "kept $FB_ROOT"
  elif [ -n "${FB_ROOT:-}" ] && [ -d "$FB_ROOT" ]; then
    # A test may leave folders it made read-only; rm cannot empty those
    # unless we are root. find runs chmod on a folder before it descends.
    find "$FB_ROOT" -type d ! -perm -u=rwx -exec chmod u+rwx -- {} \; 2>/dev/null
    if ! rm -rf -- "$FB_ROOT"; then
      fb_log "could not remove $FB_ROOT"
      [ "$status" -ne 0 ] || status=1
    fi
  fi
  exit "$status"
}

# Field 22 of /proc/PID/stat: the start time, which tells a reused pid apart.
fb_start_time() {
  local stat fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }  # the command name may hold blanks and parentheses
  read -ra fields <<<"$stat"
  printf '%s\n' "${fields[19]}"
}

# True while PID runs as the process recorded by fb_track_pid (a zombie no
# longer counts).
fb_pid_alive() {
  local stat
  [ "$(fb_start_time "$1")" = "${FB_PID_START[$1]:-}" ] || return 1
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

fb_track_pid() {
  local start
  start=$(fb_start_time "$1") || fb_die "process $1 is not running"
  FB_PIDS+=("$1")
  FB_PID_START[$1]=$start
}

# Ends a recorded process: SIGTERM, a bounded wait, then SIGKILL. A process
# that has already ended, or a pid that now names another process, is left
# alone. Our own children are reaped.
fb_end_pid() {
  local pid=$1 i
  [ -n "${FB_PID_START[$pid]:-}" ] || return 0
  if fb_pid_alive "$pid"; then
    kill -TERM "$pid" 2>/dev/null
    for ((i = 0; i < FB_WAIT * 20; i++)); do
      fb_pid_alive "$pid" || break
      sleep 0.05
    done
    if fb_pid_alive "$pid"; then
      fb_log "process $pid ignored SIGTERM; killing it"
      kill -KILL "$pid" 2>/dev/null
    fi
  fi
  wait "$pid" 2>/dev/null
  unset "FB_PID_START[$pid]"
  return 0
}

fb_wait_until() {
  local limit=$1 i
  shift
  for ((i = 0; i < limit * 10; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

# Xvfb chooses a free display and writes its number to fd 3.
fb_start_x() {
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset \
    3>"$FB_ROOT/display" >"$FB_LOG/xvfb.log" 2>&1 &
  FB_XVFB_PID=$!
  fb_track_pid "$FB_XVFB_PID"
  _fb_display_written() {
    [[ $(cat "$FB_ROOT/display" 2>/dev/null) =~ ^[0-9]+$ ]] || ! fb_pid_alive "$FB_XVFB_PID"
  }
  fb_wait_until 20 _fb_display_written
  fb_pid_alive "$FB_XVFB_PID" || { cat "$FB_LOG/xvfb.log" >&2; fb_die "Xvfb did not start"; }
  export DISPLAY=":$(cat "$FB_ROOT/display")"
}

fb_wait_for_file() {
  local i
  for ((i = 0; i < FB_WAIT * 20; i++)); do
    [ -e "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

fb_link_tools() {
  local name real
  for name in "$@"; do
    real=$(command -v -- "$name") || fb_die "tool not installed: $name"
    case $real in /*) ;; *) fb_die "not an executable file: $name" ;; esac
    ln -sfn -- "$real" "$FB_BIN/$name" || fb_die "cannot link $name"
  done
}

fb_hide_tools() {
  local name
  for name in "$@"; do rm -f -- "$FB_BIN/$name"; done
}

fb_fake_calls() { printf '%s\n' "$FB_LOG/$1.calls"; }

# A stand-in for NAME in FB_BIN that appends one line per call to
# "$(fb_fake_calls NAME)" and exits with STATUS. The line is NAME followed by
# each argument as " " and its bytes in hex (fb_hex), so any bytes compare
# exactly; fb_fake_call builds the expected line.
fb_fake_tool() {
  [ $# -eq 2 ] || fb_die "usage: fb_fake_tool NAME STATUS"
  local name=$1 status=$2 calls
  calls=$(fb_fake_calls "$name")
  rm -f -- "$FB_BIN/$name"
  cat >"$FB_BIN/$name" <<EOF
#!/bin/sh
# Recording stand-in for $name, written by lib.sh.
{
  printf '%s' '$name'
  for a in "\$@"; do
    printf ' '
    printf '%s' "\$a" | /usr/bin/od -An -v -tx1 | /usr/bin/tr -d ' \\n'
  done
  printf '\\n'
} >>'$calls'
exit $status
EOF
  chmod 755 "$FB_BIN/$name"
}

fb_fake_call() {
  local line=$1 a
  shift
  for a in "$@"; do line+=" $(fb_hex "$a")"; done
  printf '%s\n' "$line"
}

fb_hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }

fb_percent_encode() {
  local hex out="" h c
  hex=$(printf '%s' "$1" | od -An -v -tx1)
  for h in $hex; do
    case $h in
      2d | 2e | 2f | 3[0-9] | 4[1-9a-f] | 5[0-9a] | 5f | 6[1-9a-f] | 7[0-9a] | 7e)
        printf -v c '%b' "\\x$h"
        out+=$c
        ;;
      *) out+=%${h^^} ;;
    esac
  done
  printf '%s\n' "$out"
}

fb_link_plain() { printf 'folderbeacon:%s\n' "$(fb_percent_encode "$1")"; }

# The URL branch decodes the path twice, so each escape's "%" is itself
# written as %25.
fb_link_url() {
  local once
  once=$(fb_percent_encode "$1")
  printf 'folderbeacon://%s\n' "${once//%/%25}"
}

# The configuration of a private session bus listening in XDG_RUNTIME_DIR;
# with SERVICE_DIR, it activates the services whose files are there.
fb_bus_config() {
  cat <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$XDG_RUNTIME_DIR</listen>
  <auth>EXTERNAL</auth>
$([ -n "$1" ] && printf '  <servicedir>%s</servicedir>' "$1")
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
}

# A session bus of our own that knows no service files (unless given a folder
# of them), so nothing is activated behind a test's back: a name has an owner
# only when a test started one.
fb_start_bus() {
  local conf=$FB_ROOT/bus.conf out
  fb_bus_config "${1:-}" >"$conf"
  out=$FB_ROOT/bus
  rm -f "$out.address" "$out.pid"
  timeout "$FB_WAIT" dbus-daemon --config-file="$conf" --fork --nopidfile \
    --print-address=3 --print-pid=4 3>"$out.address" 4>"$out.pid" ||
    fb_die "dbus-daemon did not start"
  FB_BUS_PID=$(head -n 1 "$out.pid")
  [[ $FB_BUS_PID =~ ^[0-9]+$ ]] || fb_die "dbus-daemon printed no pid"
  fb_track_pid "$FB_BUS_PID"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$out.address")
  [ -n "$DBUS_SESSION_BUS_ADDRESS" ] || fb_die "dbus-daemon printed no address"
  export DBUS_SESSION_BUS_ADDRESS
  fb_log "bus $DBUS_SESSION_BUS_ADDRESS (pid $FB_BUS_PID)"
}

fb_stop_bus() {
  [ -n "${FB_BUS_PID:-}" ] && fb_end_pid "$FB_BUS_PID"
  FB_BUS_PID=
  unset DBUS_SESSION_BUS_ADDRESS
}

# Starts filemanager_service.py on the current bus with the given options and
# waits until it owns org.freedesktop.FileManager1. Its calls go to
# FB_FM_RECORD, emptied here; its own output to $FB_LOG/filemanager.out.
fb_start_file_manager() {
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || fb_die "fb_start_file_manager needs fb_start_bus"
  [ -z "${FB_FM_PID:-}" ] || fb_die "a file manager is already running"
  FB_FM_RECORD=$FB_LOG/filemanager.jsonl
  local ready=$FB_LOG/filemanager.ready
  : >"$FB_FM_RECORD"
  rm -f "$ready"
  /usr/bin/python3 "$FB_LIB_DIR/filemanager_service.py" --record "$FB_FM_RECORD" \
    --ready "$ready" "$@" >>"$FB_LOG/filemanager.out" 2>&1 &
  FB_FM_PID=$!
  fb_track_pid "$FB_FM_PID"
  if ! fb_wait_for_file "$ready"; then
    cat "$FB_LOG/filemanager.out" >&2
    fb_die "the file manager service did not take its name"
  fi
}

fb_stop_file_manager() {
  [ -n "${FB_FM_PID:-}" ] && fb_end_pid "$FB_FM_PID"
  FB_FM_PID=
}

fb_link_limit_on() { rm -rf -- "$XDG_RUNTIME_DIR/folderbeacon"; }

# The limit holds five links and gives one back a second: links followed a
# second or more apart are never held back, however many there are, and a
# handler that starts up to four seconds late for one of them changes
# nothing. A fast machine follows a link in a tenth of that, so a test that
# follows several under the limit waits here before each, as a person
# would: the wait is the pace, not a proof that anything is ready.
FB_LAST_LINK_AT=""
fb_pace_link() {
  local rest
  if [ -n "$FB_LAST_LINK_AT" ]; then
    rest=$(awk -v last="$FB_LAST_LINK_AT" -v now="$EPOCHREALTIME" 'BEGIN { r = last + 1 - now; if (r > 0) printf "%.3f", r }')
    [ -z "$rest" ] || sleep "$rest"
  fi
  FB_LAST_LINK_AT=$EPOCHREALTIME
}

# Runs CMD with PATH=$FB_BIN (or $FB_RUN_PATH when set) and stdin from /dev/null, ended after
# FB_RUN_TIMEOUT seconds. Leaves the exit status in FB_STATUS (124 on
# timeout) and the names of files holding its output in FB_STDOUT and
# FB_STDERR.
fb_run() {
  FB_STDOUT=$FB_LOG/run.stdout
  FB_STDERR=$FB_LOG/run.stderr
  timeout --kill-after=5 "$FB_RUN_TIMEOUT" env PATH="${FB_RUN_PATH:-$FB_BIN}" "$@" \
    </dev/null >"$FB_STDOUT" 2>"$FB_STDERR"
  # shellcheck disable=SC2034  # read by the test scripts
  FB_STATUS=$?
}

fb_expect_eq() {
  [ "$2" == "$3" ] && return 0
  fb_fail "$1: got $(printf '%q' "$2"), want $(printf '%q' "$3")"
  return 1
}

fb_expect_file() {
  local file=$1 want
  shift
  if [ $# -eq 0 ]; then want=""; else want=$(printf '%s\n' "$@"); want+=$'\n'; fi
  if [ "$(cat "$file" 2>/dev/null; printf x)" == "${want}x" ]; then return 0; fi
  fb_fail "$file: got $(printf '%q' "$(cat "$file" 2>/dev/null)"), want $(printf '%q' "${want%$'\n'}")"
  return 1
}

fb_finish() {
  if [ "$FB_FAILURES" -gt 0 ]; then
    fb_log "$FB_FAILURES check(s) failed"
    exit 1
  fi
  fb_log "all checks passed"
  exit 0
}
