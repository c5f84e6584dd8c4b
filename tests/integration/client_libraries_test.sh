#!/usr/bin/env bash
# The desktop client libraries (libwayland-client, libxcb) are loaded only
# when a link ends the launcher's startup sequence, never linked:
#
# 1. readelf -d: the executable needs neither.
# 2. LD_DEBUG=libs: a link without a startup id, or with one but without a
#    display, loads no Wayland or X11 library; one with an id and a display
#    loads that session's library, and only that one (Xvfb for X11, a
#    compositor that is not there for Wayland, which is told on standard
#    error).
# 3. A library that cannot be loaded (found first through LD_LIBRARY_PATH: an
#    empty file, or a library that lacks the functions): the link is shown
#    all the same with status 0, standard error says which library and why,
#    and --check notes it.
#
#   bash tests/integration/client_libraries_test.sh build/folderbeacon
#
# Exit status: 0 passed, 1 failed, 2 broken set-up, 77 skipped (a tool is
# missing and CI is not set).
set -u
exec </dev/null

# shellcheck source=tests/integration/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# shellcheck source=tests/integration/desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
fb_setup "${1:?usage: client_libraries_test.sh PATH_TO_FOLDERBEACON}"
fbd_require_tools readelf ldd Xvfb timeout

# The session is each case's own.
unset DISPLAY WAYLAND_DISPLAY
link=folderbeacon:///tmp/x
fb_fake_tool gdbus 0
for tool in xdg-mime xdg-open; do fb_fake_tool "$tool" 0; done
# expect_shown WHAT: the last run asked the file manager once to show the link.
expect_shown() {
  fb_expect_eq "$1: exit status" "$FB_STATUS" 0
  fb_expect_eq "$1: ShowItems calls" "$(grep -c "^gdbus $(fb_hex call) " "$(fb_fake_calls gdbus)")" 1
  : >"$(fb_fake_calls gdbus)"
}

fb_log "readelf -d: no Wayland or X11 library among the NEEDED"
needed=$(readelf -d "$FB_EXE" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fb_die "readelf found no NEEDED entries in $FB_EXE"
if grep -qE '^lib(wayland|xcb|X)' <<<"$needed"; then
  fb_fail "the executable links a desktop client library: $(tr '\n' ' ' <<<"$needed")"
fi

# run_loading ENV...: runs the link with ENV under LD_DEBUG=libs and sets
# libs to the Wayland and X11 libraries that the handler loaded, one a line
# (empty for none); its standard error stays in FB_STDERR. Every process of
# the run writes a file of its own; the handler's is the one that loads
# libutf8proc.
debug=$FB_ROOT/ld-debug
run_loading() {
  local what=${*:-no id} own
  rm -rf "$debug" && mkdir "$debug"
  fb_run /usr/bin/env "$@" LD_DEBUG=libs LD_DEBUG_OUTPUT="$debug/libs" "$FB_EXE" "$link"
  expect_shown "$what"
  libs=""
  own=$(grep -l 'libutf8proc' "$debug"/libs.* 2>/dev/null | head -n 1)
  [ -n "$own" ] || { fb_fail "$what: LD_DEBUG wrote nothing for the handler"; return; }
  libs=$(sed -n 's/.*calling init: .*\/\(lib\(wayland\|xcb\|X\)[^/]*\)$/\1/p' "$own" | sort -u)
}

fb_log "LD_DEBUG=libs: no client library without an id or a display"
for env in "" "DESKTOP_STARTUP_ID=fbtest-1_TIME42" "XDG_ACTIVATION_TOKEN=fbtest-token"; do
  # shellcheck disable=SC2086  # no words, or one VAR=VALUE
  run_loading $env
  fb_expect_eq "${env:-no id}: client libraries loaded" "$libs" ""
  fb_expect_file "$FB_STDERR"
done

fb_log "an id and an X display: libxcb and what it needs, nothing of Wayland"
fb_start_x
run_loading DESKTOP_STARTUP_ID=fbtest-1_TIME42
grep -qx 'libxcb\.so\.1' <<<"$libs" || fb_fail "X11: libxcb.so.1 not loaded: $(tr '\n' ' ' <<<"$libs")"
grep -q '^libwayland' <<<"$libs" && fb_fail "X11: a Wayland library loaded: $(tr '\n' ' ' <<<"$libs")"
fb_expect_file "$FB_STDERR"

fb_log "an id and a Wayland display that is not there: libwayland-client, and the error output says so"
run_loading XDG_ACTIVATION_TOKEN=fbtest-token WAYLAND_DISPLAY=fbtest-no-compositor
fb_expect_eq "Wayland: client libraries loaded" "$(grep -c '^libwayland-client' <<<"$libs")" 1
grep -q '^libxcb' <<<"$libs" && fb_fail "Wayland: an X11 library loaded: $(tr '\n' ' ' <<<"$libs")"
fb_expect_file "$FB_STDERR" "startup sequence not ended: cannot connect to the Wayland display"

fb_log "a library that cannot be loaded: the link is shown, standard error and --check say why"
other=$(ldd "$FB_EXE" | awk '$1 == "libutf8proc.so.2" { print $3 }')
[ -f "$other" ] || fb_die "ldd does not find libutf8proc.so.2 for $FB_EXE"
broken=$FB_ROOT/broken-libs
mkdir -p "$broken/empty" "$broken/other"
# Session variables, library, Debian package, the loader's reason.
CASES=(
  "DESKTOP_STARTUP_ID=fbtest-1_TIME42|libxcb.so.1|libxcb1|empty|$broken/empty/libxcb.so.1: file too short"
  "DESKTOP_STARTUP_ID=fbtest-1_TIME42|libxcb.so.1|libxcb1|other|$broken/other/libxcb.so.1: undefined symbol: xcb_connect"
  "XDG_ACTIVATION_TOKEN=fbtest-token WAYLAND_DISPLAY=fbtest-no-compositor|libwayland-client.so.0|libwayland-client0|empty|$broken/empty/libwayland-client.so.0: file too short"
  "XDG_ACTIVATION_TOKEN=fbtest-token WAYLAND_DISPLAY=fbtest-no-compositor|libwayland-client.so.0|libwayland-client0|other|$broken/other/libwayland-client.so.0: undefined symbol: wl_display_connect"
)
for c in "${CASES[@]}"; do
  IFS='|' read -r session lib package kind reason <<<"$c"
  rm -f "$broken"/*/lib*
  : >"$broken/empty/$lib"
  cp "$other" "$broken/other/$lib"
  problem="cannot load $lib (package $package): $reason"
  # shellcheck disable=SC2086  # the session's VAR=VALUE words
  fb_run /usr/bin/env $session LD_LIBRARY_PATH="$broken/$kind" "$FB_EXE" "$link"
  expect_shown "$lib, $kind"
  fb_expect_file "$FB_STDERR" "startup sequence not ended: $problem"

  fb_run /usr/bin/env LD_LIBRARY_PATH="$broken/$kind" "$FB_EXE" --check
  grep -qF -- "- After a link, the desktop's busy cursor or pending launch lasts until its own timeout: $problem. Links are shown all the same." "$FB_STDOUT" ||
    fb_fail "$lib, $kind: --check does not note it: $(cat "$FB_STDOUT")"
done

fb_finish
