#!/usr/bin/env bash
# The limit on links shown in a short time, end to end: the built program,
# the real gdbus, the recording file manager on a private bus and a recording
# notify-send.
#
# 1. A flood: 50 link-mode runs released at the same moment. About a
#    bucket's worth reaches ShowItems; every other run exits 1 with one line
#    on standard error; the user is told once.
# 2. A person: after a short quiet moment, links followed at a person's pace
#    all arrive.
# 3. The state: a corrupt state file starts afresh; a state that cannot be
#    written or locked never stops a link, and once the obstacle is gone the
#    limit counts again. Without a runtime folder there is no limit.
#
#   bash tests/integration/flood_test.sh build/folderbeacon
set -u
exec </dev/null

# shellcheck source=tests/integration/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fb_setup "${1:?usage: flood_test.sh PATH_TO_FOLDERBEACON}"
for tool in flock gdbus dbus-daemon timeout; do
  if ! command -v "$tool" >/dev/null; then
    [ -n "${CI:-}" ] && fb_die "$tool is missing"
    fb_log "skipped: $tool is missing"
    exit 77
  fi
done

# The bucket: five links, one more every second.
CAPACITY=5
HELD_BACK='link held back: links are arriving faster than a person follows them; follow it again in a moment'
SUMMARY='FolderBeacon did not show some links'
BODY='Links arrived faster than a person follows them, so FolderBeacon held them back. A web page or a program may be opening links by itself. A link you follow after a short pause works again.'
STATE=$XDG_RUNTIME_DIR/folderbeacon/links

T=$FB_ROOT/t
mkdir -p "$T" && : >"$T/a.txt" || fb_die "cannot create the target"
LINK=$(fb_link_plain "$T/a.txt")

fb_link_limit_on
fb_link_tools gdbus
fb_fake_tool notify-send 0
fb_start_bus
fb_start_file_manager

shown() { grep -c ShowItems "$FB_FM_RECORD"; }

# Starts COUNT link-mode runs and releases them at the same moment. Sets OK
# and HELD (runs that were shown, and held back with the one line on
# standard error) and SPAN, the seconds from the release until the last run
# ended, rounded up.
release_runs() {
  local count=$1 barrier=$FB_ROOT/barrier i status start pids=()
  : >"$barrier"
  exec 9<"$barrier"
  flock -x 9 || fb_die "cannot take the barrier"
  for ((i = 0; i < count; i++)); do
    # Each run waits for a shared lock on the barrier, which it gets when the
    # test lets go of its exclusive one.
    timeout --kill-after=5 "$FB_RUN_TIMEOUT" flock -s -E 125 -w "$FB_WAIT" "$barrier" \
      env PATH="$FB_BIN" "$FB_EXE" "$LINK" >"$FB_LOG/burst.$i.out" 2>"$FB_LOG/burst.$i.err" 9<&- &
    pids+=("$!")
  done
  start=$EPOCHREALTIME
  flock -u 9
  exec 9<&-
  OK=0 HELD=0
  for ((i = 0; i < count; i++)); do
    wait "${pids[i]}"
    status=$?
    if [ "$status" = 0 ] && [ ! -s "$FB_LOG/burst.$i.err" ]; then
      OK=$((OK + 1))
    elif [ "$status" = 1 ] && [ "$(cat "$FB_LOG/burst.$i.err")" = "$HELD_BACK" ]; then
      HELD=$((HELD + 1))
    else
      fb_fail "run $i: status $status, stderr $(cat "$FB_LOG/burst.$i.err")"
    fi
    [ -s "$FB_LOG/burst.$i.out" ] && fb_fail "run $i printed on standard output"
  done
  SPAN=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { s = b - a; printf "%d", (s == int(s)) ? s : int(s) + 1 }')
}

# Releases COUNT runs at once and expects at least MIN of them shown, and,
# when LIMITED is "limited", no more than the bucket held at the start
# (FULL, a full bucket by default) and got back meanwhile.
burst() {
  local what=$1 count=$2 min=$3 limited=$4 full=${5:-$CAPACITY} before
  before=$(shown)
  release_runs "$count"
  fb_log "$what: $count runs within ${SPAN}s (rounded up): $OK shown, $HELD held back"
  fb_expect_eq "$what: every run shown or held back" "$((OK + HELD))" "$count"
  fb_expect_eq "$what: ShowItems calls" "$(($(shown) - before))" "$OK"
  [ "$OK" -ge "$min" ] || fb_fail "$what: $OK shown; want at least $min"
  if [ "$limited" = limited ] && [ "$OK" -gt $((full + SPAN)) ]; then
    fb_fail "$what: $OK shown; at most $((full + SPAN)) may be"
  fi
}

fb_log "1. 50 runs released at the same moment"
burst "flood" 50 "$CAPACITY" limited
# A loaded machine (or a sanitizer build) may take longer to start them all;
# within five seconds, no more than ten.
if [ "$SPAN" -le 5 ] && [ "$OK" -gt 10 ]; then fb_fail "flood: $OK shown within ${SPAN}s; at most ten may be"; fi
fb_expect_file "$(fb_fake_calls notify-send)" \
  "$(fb_fake_call notify-send --app-name=FolderBeacon --icon=dialog-warning -- "$SUMMARY" "$BODY")"

fb_log "2. after a short quiet moment, a person's pace"
# The pauses are the person's, not waits for an effect: a link a second
# (here a little slower) is what the bucket gets back.
sleep 1.5
for ((i = 0; i < 3; i++)); do
  before=$(shown)
  fb_run "$FB_EXE" "$LINK"
  fb_expect_eq "person's link $i: exit status" "$FB_STATUS" 0
  fb_expect_file "$FB_STDERR"
  fb_expect_eq "person's link $i: ShowItems calls" "$(($(shown) - before))" 1
  sleep 1.2
done
# No link of the person's was held back: the user was told once, of the flood.
fb_expect_eq "notifications" "$(wc -l <"$(fb_fake_calls notify-send)")" 1

fb_log "3. the state file"
# The person's pace left the bucket nearly empty; a corrupt state is a full one.
printf 'v1 garbage\n' >"$STATE"
burst "corrupt state: afresh" 10 "$CAPACITY" limited
[[ $(cat "$STATE") =~ ^v1\ [0-9]+\ [0-9]+$ ]] || fb_fail "state not rewritten: $(cat "$STATE")"

# A state that cannot be written, or a folder that cannot be locked, never
# stops a link; once the obstacle is gone, the limit counts again.
rm -f "$STATE" && mkdir "$STATE" || fb_die "cannot put a folder in place of the state"
burst "state cannot be written" 10 10 unlimited
rmdir "$STATE" || fb_die "cannot remove the folder"
burst "state written again" 10 "$CAPACITY" limited

rm -rf "${STATE%/*}" && : >"${STATE%/*}" || fb_die "cannot put a file in place of the state folder"
burst "state folder cannot be made" 10 10 unlimited
rm -f "${STATE%/*}"
burst "state folder made again" 10 "$CAPACITY" limited
[ "$(stat -c %a "${STATE%/*}")" = 700 ] || fb_fail "state folder mode $(stat -c %a "${STATE%/*}")"

runtime=$XDG_RUNTIME_DIR
unset XDG_RUNTIME_DIR
burst "no runtime folder: no limit" 10 10 unlimited
export XDG_RUNTIME_DIR=$runtime

fb_finish
