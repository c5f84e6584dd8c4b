#!/bin/bash
# Link mode end to end: the built program, the real gdbus and dbus-send, a
# private session bus and a file manager that records what arrives; a
# recording xdg-open (and gio) for the folder fallback.
#
#   bash tests/integration/reveal_test.sh build/folderbeacon
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fb_setup "${1:?usage: reveal_test.sh PATH_TO_FOLDERBEACON}"

T=$FB_ROOT/t
# The folders that hold the CASES below exist: an item in a folder that
# exists goes to ShowItems as itself, found or not.
mkdir -p "$T/dir" "$T/x" "$T/My Files" "$T/back" "$T/ä" || fb_die "cannot create targets"
: >"$T/dir/f.txt" || fb_die "cannot create targets"
# The expected URIs below take $T as it is, which holds only safe bytes.
[[ $T =~ ^[A-Za-z0-9/._-]+$ ]] || fb_die "unexpected bytes in $T"

# Runs the program on LINK and expects a silent success.
run_ok() {
  fb_run "$FB_EXE" "$1"
  fb_expect_eq "$1: exit status" "$FB_STATUS" 0
  fb_expect_file "$FB_STDOUT"
  fb_expect_file "$FB_STDERR"
}

# Runs the program on LINK and expects status 1 and "launcher error: MESSAGE".
run_fails() {
  fb_run "$FB_EXE" "$1"
  fb_expect_eq "$1: exit status" "$FB_STATUS" 1
  fb_expect_file "$FB_STDOUT"
  fb_expect_file "$FB_STDERR" "launcher error: $2"
}

show_items() { show ShowItems "$1"; }
# show METHOD URI: the record of METHOD (ShowItems, ShowFolders) with URI.
show() { printf '{"method":"%s","uris":["%s"],"startup":""}\n' "$1" "$2"; }

# Clears the recordings of the file manager and of the fakes.
clear_records() {
  : >"$FB_FM_RECORD"
  rm -f -- "$FB_LOG"/*.calls
}

# Name under $T (with printf's backslash escapes) and the file URI of
# $T/name. The parser turns a backslash into "/", and the URI never holds one.
CASES=(
  'My Files/a b.txt' 'My%20Files/a%20b.txt'
  'a#b?c.txt'        'a%23b%3Fc.txt'
  '100%.txt'         '100%25.txt'
  "it's"             'it%27s'
  'say "hi"'         'say%20%22hi%22'
  'back\\slash'      'back/slash'
  'a,b,,c'           'a,b,,c'
  'ä/ö€.txt'         '%C3%A4/%C3%B6%E2%82%AC.txt'
  '\xff\xfe\x80.bin' '%FF%FE%80.bin'
  'tab\there'        'tab%09here'
  'x+y;z=w&$@:~*!'   'x+y;z=w&$@:~%2A%21'
)

fb_start_bus
fb_fake_tool xdg-open 0
fb_start_file_manager

for tool in gdbus dbus-send; do
  fb_hide_tools gdbus dbus-send
  fb_link_tools "$tool"
  for ((i = 0; i < ${#CASES[@]}; i += 2)); do
    printf -v path '%s/%b' "$T" "${CASES[i]}"
    uri="file://$T/${CASES[i + 1]}"
    # dbus-send cannot carry a comma in an array item; the program sends
    # %2C instead, which names the same file.
    [ "$tool" = dbus-send ] && uri=${uri//,/%2C}
    for link in "$(fb_link_plain "$path")" "$(fb_link_url "$path")"; do
      fb_log "$tool: $link"
      clear_records
      run_ok "$link"
      fb_expect_file "$FB_FM_RECORD" "$(show_items "$uri")"
      fb_expect_file "$(fb_fake_calls xdg-open)"
    done
  done
done

fb_log "a NUL byte in a name travels as %00"
fb_link_tools gdbus
clear_records
run_ok "folderbeacon:$T/a%00b.txt"
fb_expect_file "$FB_FM_RECORD" "$(show_items "file://$T/a%00b.txt")"

fb_log "below a missing folder: the file manager opens the nearest existing folder"
for link in "folderbeacon:$T/dir/gone/deeper/x.txt" "folderbeacon:$T/dir/f.txt/x" "folderbeacon:$T/a%00b/c.txt"; do
  clear_records
  run_ok "$link"
  folder=$T/dir
  [ "$link" = "folderbeacon:$T/a%00b/c.txt" ] && folder=$T
  fb_expect_file "$FB_FM_RECORD" "$(show ShowFolders "file://$folder")"
  fb_expect_file "$(fb_fake_calls xdg-open)"
done

fb_log "the launcher's startup id goes with ShowItems as one string; one that can only harm does not"
# XDG_ACTIVATION_TOKEN, DESKTOP_STARTUP_ID ("-" for unset), the id that must
# arrive.
ID_CASES=(
  0123456789abcdef0123456789abcdef - 0123456789abcdef0123456789abcdef
  - host-12-folderbeacon-0_TIME42 host-12-folderbeacon-0_TIME42
  wayland-token x11_TIME5 wayland-token
  '-x --help' - '-x --help'
  "it's \\ \"q\" ['x'] \$(id)" - "it's \\ \"q\" ['x'] \$(id)"
  - gio-99-host-0_TIME0 ''
  - "$(printf 'tab\there')" ''
)
for tool in gdbus dbus-send; do
  fb_hide_tools gdbus dbus-send
  fb_link_tools "$tool"
  for ((i = 0; i < ${#ID_CASES[@]}; i += 3)); do
    ids=()
    [ "${ID_CASES[i]}" = - ] || ids+=("XDG_ACTIVATION_TOKEN=${ID_CASES[i]}")
    [ "${ID_CASES[i + 1]}" = - ] || ids+=("DESKTOP_STARTUP_ID=${ID_CASES[i + 1]}")
    clear_records
    fb_run /usr/bin/env "${ids[@]}" "$FB_EXE" "folderbeacon:$T/dir/f.txt"
    fb_expect_eq "$tool, ${ids[*]}: exit status" "$FB_STATUS" 0
    want=$(/usr/bin/python3 -c 'import json, sys; print(json.dumps(sys.argv[1]))' "${ID_CASES[i + 2]}")
    fb_expect_file "$FB_FM_RECORD" \
      "$(printf '{"method":"ShowItems","uris":["%s"],"startup":%s}' "file://$T/dir/f.txt" "$want")"
  done
done
fb_link_tools gdbus dbus-send

fb_log "the folder openers inherit both variables as they were"
fb_hide_tools gdbus dbus-send
cat >"$FB_BIN/xdg-open" <<EOF
#!/bin/sh
printf '%s|%s\\n' "\${XDG_ACTIVATION_TOKEN-unset}" "\${DESKTOP_STARTUP_ID-unset}" >>'$FB_LOG/xdg-open.env'
EOF
chmod 755 "$FB_BIN/xdg-open"
fb_run /usr/bin/env XDG_ACTIVATION_TOKEN=tok DESKTOP_STARTUP_ID=x_TIME0 "$FB_EXE" "folderbeacon:$T/dir/f.txt"
fb_expect_eq "opener: exit status" "$FB_STATUS" 0
fb_expect_file "$FB_LOG/xdg-open.env" "tok|x_TIME0"
fb_fake_tool xdg-open 0
fb_link_tools gdbus dbus-send

# Both reveals fail: without an owner of the name, and with a file manager
# that refuses the item (as Thunar does for a missing file). Each time the
# folder fallback follows.
fb_link_tools gdbus dbus-send
for refusal in none error; do
  fb_stop_file_manager
  if [ $refusal = error ]; then
    fb_start_file_manager --error org.freedesktop.DBus.Error.Failed:"no such file"
  fi
  for reveal in "gdbus dbus-send" gdbus dbus-send; do
    fb_hide_tools gdbus dbus-send
    # shellcheck disable=SC2086  # one or two names
    fb_link_tools $reveal
    # NAME, the folder opened and the call the file manager gets ("-" for
    # none).
    while read -r name folder method shown; do
      [ "$folder" = - ] && folder=""
      [ "$shown" = - ] && shown=""
      fb_log "refusal $refusal, $reveal: $T/$name opens $T$folder"
      clear_records
      run_ok "folderbeacon:$T/$name"
      fb_expect_file "$(fb_fake_calls xdg-open)" "$(fb_fake_call xdg-open "$T$folder")"
      if [ -n "${FB_FM_PID:-}" ]; then
        want=()
        for tool in $reveal; do want+=("$(show "$method" "file://$T$shown")"); done
        fb_expect_file "$FB_FM_RECORD" "${want[@]}"
      fi
    done <<EOF
dir /dir ShowItems /dir
dir/f.txt /dir ShowItems /dir/f.txt
gone.txt - ShowItems /gone.txt
gone/x.txt - ShowFolders -
dir/f.txt/x /dir ShowFolders /dir
EOF
  done
done
fb_stop_file_manager
fb_link_tools gdbus dbus-send

fb_log "the status query sees the whole name: $T/x%00 is no directory"
rm -f -- "$FB_LOG"/*.calls
run_ok "folderbeacon:$T/x%00"
fb_expect_file "$(fb_fake_calls xdg-open)" "$(fb_fake_call xdg-open "$T")"

fb_log "a folder whose name holds NUL is no folder: the nearest one above it opens"
rm -f -- "$FB_LOG"/*.calls
run_ok "folderbeacon:$T/a%00b/c.txt"
fb_expect_file "$(fb_fake_calls xdg-open)" "$(fb_fake_call xdg-open "$T")"

fb_log "gio open after a failing xdg-open"
fb_fake_tool xdg-open 3
fb_fake_tool gio 0
rm -f -- "$FB_LOG"/*.calls
run_ok "folderbeacon:$T/dir/f.txt"
fb_expect_file "$(fb_fake_calls xdg-open)" "$(fb_fake_call xdg-open "$T/dir")"
fb_expect_file "$(fb_fake_calls gio)" "$(fb_fake_call gio open "$T/dir")"

fb_log "every tool fails"
fb_fake_tool gio 4
rm -f -- "$FB_LOG"/*.calls
run_fails "folderbeacon:$T/dir" \
  "gdbus ShowItems failed: exit status 1; dbus-send ShowItems failed: exit status 1; xdg-open fallback failed: exit status 3; gio open fallback failed: exit status 4"

fb_log "no tool at all"
fb_hide_tools gdbus dbus-send xdg-open gio
run_fails "folderbeacon:$T/dir" "no supported Linux file-manager commands are available"

fb_finish
