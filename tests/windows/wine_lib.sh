# shellcheck shell=bash
# Helpers for the real tests of the Windows programs under wine, on top of
# ../integration/lib.sh (throwaway root and HOME, bounded waits, processes
# ended by PID). Source it from a test script:
#
#   source "$(dirname "${BASH_SOURCE[0]}")/wine_lib.sh"
#   fbw_setup "$1"                     # $1: a built .exe; FB_EXE
#   fbw_start                          # Xvfb, a new prefix, a fresh session
#   fbw_run 30 "$FB_EXE" reveal "$(fbw_path "$file")"
#   fb_expect_eq "exit status" "$FB_STATUS" 0
#   fb_finish
#
# Isolation. The prefix (WINEPREFIX=$FB_ROOT/prefix) and HOME are thrown away
# with FB_ROOT; wine writes nothing to the real desktop's menus
# (winemenubuilder is off), offers no Mono or Gecko installer and starts no
# debugger for a program that crashes (winedbg is off). Xvfb runs
# on a display of its own. The EXIT trap ends the wine server of this prefix
# alone (`wineserver -k`, which takes every program of the prefix with it,
# wine's desktop too), then Xvfb by its PID. Nothing here ends wine's desktop
# process (explorer.exe /desktop) while the session runs: a shell call made
# after that fails until the server is restarted. Other runs of wine on the
# machine, with other prefixes, are not touched.
#
# Standard output. The first program of a wine session hands its standard
# output to wine's services, and an explorer window a reveal opens inherits
# the caller's: neither is ever a pipe that a script reads to its end.
# fbw_start begins the session with nothing to inherit, and fbw_run sends a
# program's output to files.
#
# Functions:
#   fbw_setup EXE              fb_setup, then the wine environment and the
#                              EXIT trap; exits 77 (1 in CI) when wine or
#                              Xvfb is missing
#   fbw_start                  Xvfb, `wineboot --init` of the new prefix, its
#                              first session ended, a new one begun
#                              (FBW_INIT_SECONDS, FBW_SESSION_SECONDS)
#   fbw_run SECONDS CMD ARG... run a Windows program (wine64 CMD ARG...)
#                              with stdin from /dev/null, ended after
#                              SECONDS; FB_STATUS, FB_STDOUT, FB_STDERR
#   fbw_trace SECONDS CMD ARG...
#                              fbw_run under strace: the file calls of the
#                              program and of the programs it starts go to
#                              FBW_TRACE
#   fbw_touched PATH           true when a traced call named PATH or a path
#                              below it (a share \\SERVER\... is reached through
#                              $WINEPREFIX/dosdevices/unc/SERVER)
#   fbw_path PATH              the Windows name (Z:\...) of an absolute
#                              Linux path
#   fbw_seconds_since START    seconds since EPOCHREALTIME START, to 0.01
#   fbw_plant_programs DIR MARKER
#                              DIR/setup.exe (a copy of run_marker MARKER)
#                              and DIR/install.bat, which leave NAME.ran
#                              beside themselves if anything runs them
#   fbw_unpack FOLDERBEACON_EXE FOLDERBEACONW_EXE LINKW_EXE
#                              the three programs that --install needs
#                              copied, as a user unpacks the zip, into
#                              C:\Program Files\FolderBeacon of the prefix
#                              (FBW_INSTALL_DIR, its Linux path)
#   fbw_reg_value KEY /ve | KEY /v NAME
#                              the data of one REG_SZ value, in REG_VALUE
#                              (status 1 when there is none)
#   fbw_watch_consoles PROBE NAME
#                              the probe watches for visible console windows
#                              from now until fbw_unwatch_consoles, which
#                              puts the titles of those it saw in CONSOLES
#   fbw_expect_none_ran PROBE DIR DOING
#                              the explorer's windows closed by listview_probe
#                              PROBE, then a failure "DOING programs/NAME ran
#                              it" for each program of DIR that left its trace

# shellcheck source=tests/integration/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../integration/lib.sh"

FBW_WINE_DIR=/usr/lib/wine

fbw_need() {
  local tool
  for tool in "$@"; do
    command -v -- "$tool" >/dev/null && continue
    if [ -n "${CI:-}" ]; then fb_die "not installed: $tool"; fi
    printf '%s\n' "SKIP: not installed: $tool" >&2
    exit 77
  done
}

fbw_setup() {
  # wine64 and wineserver are not on PATH in Debian's packages.
  export PATH=$FBW_WINE_DIR:$PATH
  fbw_need wine64 wineserver Xvfb timeout strace
  fb_setup "$1"
  trap fbw_cleanup EXIT
  export WINEPREFIX=$FB_ROOT/prefix WINEARCH=win64
  # No Mono or Gecko installer, no menu entries; and no debugger: a program
  # that crashes ends at once rather than when its time is up.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d" WINEDEBUG=-all
  # Arguments and output beyond ASCII pass whole only in a UTF-8 locale.
  export LC_ALL=C.UTF-8
  unset WAYLAND_DISPLAY DISPLAY
  FB_RUN_TIMEOUT=${FB_RUN_TIMEOUT:-60}
}

_fbw_status() { return "$1"; }

fbw_cleanup() {
  local status=$?
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    # This prefix's server only; it ends the programs of the prefix. Then
    # wait until it is gone, so that nothing writes into the prefix while it
    # is removed.
    timeout 30 wineserver -k >/dev/null 2>&1
    timeout 30 wineserver -w >/dev/null 2>&1
  fi
  _fbw_status "$status"
  fb_cleanup
}

fbw_seconds_since() {
  awk -v start="$1" -v now="$EPOCHREALTIME" 'BEGIN { printf "%.2f", now - start }'
}

fbw_start() {
  local start=$EPOCHREALTIME
  fb_start_x 1024x768
  fb_log "Xvfb on $DISPLAY"
  # A new prefix. Every step is bounded: a wine that hangs fails the test,
  # and the EXIT trap ends this prefix's server.
  timeout 300 wine64 wineboot --init </dev/null >"$FB_LOG/wineboot-init.log" 2>&1 ||
    fb_die "wineboot --init failed"
  # In the first session of a prefix the shell's classes are not registered
  # yet (a reveal answers 0x80040154), and its services keep the standard
  # output of the program that started it: let it end.
  timeout 120 wineserver -w || fb_die "the first wine session did not end"
  FBW_INIT_SECONDS=$(fbw_seconds_since "$start")
  start=$EPOCHREALTIME
  # A new session, kept up by a persistent server, started with nothing to
  # inherit.
  wineserver -p </dev/null >/dev/null 2>&1 || fb_die "wineserver -p failed"
  timeout 120 wine64 wineboot </dev/null >/dev/null 2>&1 || fb_die "wineboot of the new session failed"
  FBW_SESSION_SECONDS=$(fbw_seconds_since "$start")
  fb_log "prefix made in ${FBW_INIT_SECONDS} s, session begun in ${FBW_SESSION_SECONDS} s"
}

fbw_run() {
  local seconds=$1
  shift
  FB_STDOUT=$FB_LOG/run.stdout
  FB_STDERR=$FB_LOG/run.stderr
  timeout --kill-after=5 "$seconds" wine64 "$@" </dev/null >"$FB_STDOUT" 2>"$FB_STDERR"
  # shellcheck disable=SC2034  # read by the test scripts
  FB_STATUS=$?
}

fbw_path() {
  case $1 in /*) ;; *) fb_die "not an absolute path: $1" ;; esac
  local path=${1//\//\\}
  printf 'Z:%s\n' "$path"
}

fbw_trace() {
  local seconds=$1
  shift
  FB_STDOUT=$FB_LOG/run.stdout
  FB_STDERR=$FB_LOG/run.stderr
  FBW_TRACE=$FB_LOG/trace
  timeout --kill-after=5 "$seconds" strace -f -qq -e trace=%file -o "$FBW_TRACE" wine64 "$@" \
    </dev/null >"$FB_STDOUT" 2>"$FB_STDERR"
  # shellcheck disable=SC2034  # read by the test scripts
  FB_STATUS=$?
}

fbw_touched() { grep -qF -e "\"$1\"" -e "\"$1/" -- "$FBW_TRACE"; }

fbw_plant_programs() {
  cp -- "$2" "$1/setup.exe" || fb_die "cannot copy $2"
  printf '@echo off\r\necho ran> "%%~f0.ran"\r\n' >"$1/install.bat"
}

# A program started by the explorer has left its trace by the time its
# windows are closed; closing them first, nothing it started is still on its
# way.
fbw_expect_none_ran() {
  local name
  fbw_run 60 "$1" close 30
  fb_expect_eq "close: exit status" "$FB_STATUS" 0
  for name in setup.exe install.bat; do
    [ ! -e "$2/$name.ran" ] || fb_fail "$3 programs/$name ran it"
  done
}

# reg.exe prints "    NAME    REG_SZ    DATA".
fbw_reg_value() {
  local key=$1
  shift
  REG_VALUE=""
  fbw_run 60 reg query "$key" "$@"
  [ "$FB_STATUS" -eq 0 ] || return 1
  # shellcheck disable=SC2034  # read by the test scripts
  REG_VALUE=$(tr -d '\r' <"$FB_STDOUT" | awk -F'    ' '$3 == "REG_SZ" { sub(/^    [^ ].*    REG_SZ    /, ""); print; exit }')
  grep -q 'REG_SZ' "$FB_STDOUT"
}

# Class WineConsoleClass: wine gives a console program that the shell starts
# such a window. Programs started from the test share no console of theirs
# and show none.
fbw_watch_consoles() {
  FBW_WATCH_STOP=$FB_LOG/watch-$2.stop FBW_WATCH_OUT=$FB_LOG/watch-$2.out
  timeout --kill-after=5 200 wine64 "$1" watch 180 WineConsoleClass "$(fbw_path "$FBW_WATCH_STOP")" \
    </dev/null >"$FBW_WATCH_OUT" 2>"$FB_LOG/watch-$2.err" &
  FBW_WATCH_PID=$!
  # shellcheck disable=SC2317  # called through fb_wait_until
  _fbw_watching() { grep -qs '^watching' "$FBW_WATCH_OUT" || ! kill -0 "$FBW_WATCH_PID" 2>/dev/null; }
  fb_wait_until 30 _fbw_watching
  grep -q '^watching' "$FBW_WATCH_OUT" || fb_die "the probe does not watch: $(cat -- "$FB_LOG/watch-$2.err")"
}

fbw_unwatch_consoles() {
  : >"$FBW_WATCH_STOP"
  wait "$FBW_WATCH_PID"
  fb_expect_eq "probe watch: exit status" "$?" 0 || cat -- "${FBW_WATCH_OUT%.out}.err" >&2
  # shellcheck disable=SC2034  # read by the test scripts
  CONSOLES=$(awk -F'\t' '$1 == "seen" { print $3 }' "$FBW_WATCH_OUT")
}

fbw_unpack() {
  FBW_INSTALL_DIR=$WINEPREFIX/drive_c/Program\ Files/FolderBeacon
  mkdir -p -- "$FBW_INSTALL_DIR" || fb_die "cannot create $FBW_INSTALL_DIR"
  local names=(folderbeacon.exe folderbeaconw.exe folderbeacon-linkw.exe) i
  for i in 0 1 2; do
    cp -- "${@:i+1:1}" "$FBW_INSTALL_DIR/${names[i]}" || fb_die "cannot copy ${names[i]} into the prefix"
  done
}
