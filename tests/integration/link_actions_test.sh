#!/bin/bash
# "Copy FolderBeacon link" in the file managers: --install-actions,
# --list-actions and --uninstall-actions in a throwaway HOME (Thunar's
# uca.xml keeps the user's bytes), then each installed action's command run
# on a selection the way its manager runs it, under Xvfb with the real
# xclip: the clipboard must hold the links, and each link must reveal
# exactly its file through folderbeacon and the recording file manager.
#
#   bash tests/integration/link_actions_test.sh build/folderbeacon
# (folderbeacon-link is taken from beside folderbeacon)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
fb_setup "${1:?usage: link_actions_test.sh PATH_TO_FOLDERBEACON}"
fbd_require_tools Xvfb xclip gdbus dbus-daemon
/usr/bin/python3 -c 'import gi' 2>/dev/null || fbd_require_tools python3-gi
LINK_EXE=$(dirname "$FB_EXE")/folderbeacon-link
[ -x "$LINK_EXE" ] || fb_die "not built: $LINK_EXE"
[[ $LINK_EXE =~ ^[A-Za-z0-9/._+,=@~-]+$ ]] || fb_die "the actions cannot name $LINK_EXE"
fbd_desktop_env
export XDG_CONFIG_DIRS=$FB_ROOT/etc-xdg  # no system uca.xml of the machine's

NAUTILUS="$XDG_DATA_HOME/nautilus/scripts/Copy FolderBeacon link"
CAJA="$XDG_CONFIG_HOME/caja/scripts/Copy FolderBeacon link"
NEMO=$XDG_DATA_HOME/nemo/actions/folderbeacon-copy-link.nemo_action
DOLPHIN=$XDG_DATA_HOME/kio/servicemenus/folderbeacon-copy-link.desktop
UCA=$XDG_CONFIG_HOME/Thunar/uca.xml

fb_log "nothing to add to without a file manager"
fb_run "$LINK_EXE" --install-actions
fb_expect_eq "no manager: status" "$FB_STATUS" 1
fb_expect_file "$FB_STDERR" \
  "install failed: no file manager found (looked for nautilus, caja, nemo, dolphin, thunar)"

# The managers are "present" as stand-ins on PATH; the user already has
# actions of their own in uca.xml, written the way people hand-edit it.
for fm in nautilus caja nemo dolphin thunar; do fb_fake_tool "$fm" 0; done
mkdir -p "$(dirname "$UCA")"
USER_UCA=$(printf '%s\r\n' '<?xml version="1.0" encoding="UTF-8"?>' \
  '<!-- mine: keep </actions> -->' '<actions>' '<action>' \
  '	<icon>utilities-terminal</icon>' '	<name>Open Terminal Here &amp; there</name>' \
  '	<unique-id>1234567-1</unique-id>' \
  '	<command><![CDATA[exo-open --working-directory %f --launch TerminalEmulator]]></command>' \
  '	<patterns>*</patterns>' '	<startup-notify/>' '	<directories/>' '</action>' \
  '  <action><name>Second</name><unique-id>2</unique-id><command>true</command></action>' '</actions>')
printf '%s' "$USER_UCA" >"$UCA"

fb_log "install, list"
fb_run "$LINK_EXE" --install-actions
fb_expect_eq "install: status" "$FB_STATUS" 0
fb_expect_file "$FB_STDOUT" "added to Nautilus: $NAUTILUS" "added to Caja: $CAJA" "added to Nemo: $NEMO" \
  "added to Dolphin: $DOLPHIN" "added to Thunar: $UCA"
fb_expect_file "$FB_STDERR"
for f in "$NAUTILUS" "$CAJA" "$DOLPHIN"; do [ -x "$f" ] || fb_fail "not executable: $f"; done
/usr/bin/python3 - "$UCA" "$USER_UCA" <<'PY' || fb_fail "uca.xml: the user's content changed"
import sys, xml.dom.minidom
got, user = open(sys.argv[1], "rb").read(), sys.argv[2].encode()
end = user.rindex(b"</actions>")
assert got.startswith(user[:end]) and got.endswith(user[end:]), got
ours = xml.dom.minidom.parseString(got[end:len(got) - len(user) + end]).documentElement
assert ours.tagName == "action"
assert ours.getElementsByTagName("unique-id")[0].firstChild.data == "folderbeacon-copy-link"
PY
fb_run "$LINK_EXE" --list-actions
fb_expect_eq "list: status" "$FB_STATUS" 0
fb_expect_file "$FB_STDOUT" "Nautilus: installed ($NAUTILUS)" "Caja: installed ($CAJA)" \
  "Nemo: installed ($NEMO)" "Dolphin: installed ($DOLPHIN)" "Thunar: installed ($UCA)"

fb_start_x 640x480
fb_link_tools xclip gdbus
fb_start_bus
fb_start_file_manager

# The selection: names that quoting gets wrong, in one folder.
D=$FB_ROOT/files/sel
mkdir -p "$D" || fb_die "cannot create $D"
SELECTION=('a b.txt' "it's \"q\"" $'new\nline' '%25' '-dash' 'ü€ $(x) `y` ;z&' 'back\slash')
for name in "${SELECTION[@]}"; do : >"$D/$name" || fb_die "cannot create $name"; done
# The backslash is the one name no link can carry: the action links the rest
# and says why on its standard error.
LINKED=("${SELECTION[@]:0:6}")

# The path the recorded ShowItems call names, as hex: its only URI decoded.
revealed_hex() {
  /usr/bin/python3 -c '
import json, sys, urllib.parse
lines = open(sys.argv[1]).read().splitlines()
call = json.loads(lines[0]) if len(lines) == 1 else {}
if call.get("method") != "ShowItems" or len(call["uris"]) != 1 or not call["uris"][0].startswith("file://"):
    sys.exit("unexpected calls: %r" % lines)
print(urllib.parse.unquote_to_bytes(call["uris"][0][len("file://"):]).hex())
' "$FB_FM_RECORD"
}

# Runs one action's command line (argv given as NUL-separated words in a
# file) in $D and checks the clipboard and where each link leads.
check_action() {
  local what=$1 argv_file=$2 i clip want="" link
  local -a argv=()
  mapfile -d '' -t argv <"$argv_file"
  printf 'clipboard before %s\n' "$what" | xclip -selection clipboard -in
  cd "$D" && fb_run "${argv[@]}"
  cd "$FB_ROOT" || fb_die "cannot return to $FB_ROOT"
  fb_expect_eq "$what: status" "$FB_STATUS" 1
  grep -q '^cannot link ".*back\\\\slash": links read a backslash as "/"$' "$FB_STDERR" ||
    fb_fail "$what: stderr $(cat "$FB_STDERR")"
  clip=$(timeout 10 xclip -selection clipboard -out | od -An -v -tx1 | tr -d ' \n')
  for ((i = 0; i < ${#LINKED[@]}; i++)); do
    [ "$i" -gt 0 ] && want+=0a
    want+=$(fb_hex "$(fb_link_plain "$D/${LINKED[i]}")")
  done
  fb_expect_eq "$what: clipboard" "$clip" "$want" || return
  mapfile -t links <"$FB_STDOUT"
  for ((i = 0; i < ${#LINKED[@]}; i++)); do
    : >"$FB_FM_RECORD"
    fb_run "$FB_EXE" "${links[i]}"
    fb_expect_eq "$what: ${links[i]} reveals" "$(revealed_hex)" "$(fb_hex "$D/${LINKED[i]}")"
  done
}

# How each manager turns its command and the selection into an argument
# vector (written NUL-separated to $FB_ROOT/argv).
#   nautilus  the script itself, the selected names as arguments, run in
#             the folder, with the selected URIs, one a line, in
#             NAUTILUS_SCRIPT_SELECTED_URIS
#   caja      the same with CAJA_SCRIPT_SELECTED_URIS
#   nemo      Exec with %U replaced by each URI inside the Quote= quotes,
#             joined with blanks, then split by GLib's shell parser
#   dolphin   Exec split, %U replaced by the URIs, one argument each
#   thunar    command with %F replaced by the paths quoted by g_shell_quote,
#             then split by GLib's shell parser
make_argv() {
  /usr/bin/python3 - "$@" <<'PY' >"$FB_ROOT/argv"
import configparser, os, re, sys
import gi
gi.require_version("Gio", "2.0")
from gi.repository import GLib, Gio
kind, file, folder = sys.argv[1:4]
names = sys.argv[4:]
paths = [os.path.join(folder, n) for n in names]
def keyfile(group):
    kf = GLib.KeyFile()
    kf.load_from_file(file, GLib.KeyFileFlags.NONE)
    return kf, group
if kind in ("nautilus", "caja"):
    uris = "".join(Gio.File.new_for_path(p).get_uri() + "\n" for p in paths)
    argv = ["/usr/bin/env", kind.upper() + "_SCRIPT_SELECTED_URIS=" + uris, file] + names
elif kind == "nemo":
    kf, g = keyfile("Nemo Action")
    q = {"double": '"', "single": "'", "backtick": "`"}.get(kf.get_string(g, "Quote"), "")
    uris = " ".join(q + Gio.File.new_for_path(p).get_uri() + q for p in paths)
    argv = GLib.shell_parse_argv(kf.get_string(g, "Exec").replace("%U", uris))[1]
elif kind == "dolphin":
    kf, g = keyfile("Desktop Action folderbeaconCopyLink")
    argv = []
    uris = [Gio.File.new_for_path(p).get_uri() for p in paths]
    for word in GLib.shell_parse_argv(kf.get_string(g, "Exec"))[1]:
        argv += uris if word == "%U" else [word]
elif kind == "thunar":
    import xml.dom.minidom
    doc = xml.dom.minidom.parse(file)
    for action in doc.getElementsByTagName("action"):
        if action.getElementsByTagName("unique-id")[0].firstChild.data == "folderbeacon-copy-link":
            command = action.getElementsByTagName("command")[0].firstChild.data
    argv = GLib.shell_parse_argv(command.replace("%F", " ".join(GLib.shell_quote(p) for p in paths)))[1]
sys.stdout.buffer.write(b"".join(os.fsencode(a) + b"\0" for a in argv))
PY
}

for kind_file in "nautilus:$NAUTILUS" "caja:$CAJA" "nemo:$NEMO" "dolphin:$DOLPHIN" "thunar:$UCA"; do
  make_argv "${kind_file%%:*}" "${kind_file#*:}" "$D" "${SELECTION[@]}" || fb_die "cannot build the command of $kind_file"
  fb_log "action ${kind_file#*:}"
  check_action "${kind_file#*:}" "$FB_ROOT/argv"
done

fb_log "a script run without a selection links the folder it is run in"
for script in "$NAUTILUS" "$CAJA"; do
  cd "$D" && fb_run "$script"
  cd "$FB_ROOT" || fb_die "cannot return to $FB_ROOT"
  fb_expect_eq "$script, empty selection: status" "$FB_STATUS" 0
  fb_expect_file "$FB_STDOUT" "$(fb_link_plain "$D")"
done

fb_log "--copy says why when it cannot copy"
fb_hide_tools xclip
fb_run "$LINK_EXE" --copy "$D/a b.txt"
fb_expect_eq "no tool: status" "$FB_STATUS" 1
fb_expect_file "$FB_STDOUT" "$(fb_link_plain "$D/a b.txt")"
fb_expect_file "$FB_STDERR" \
  "copy failed: no clipboard tool found: install wl-clipboard (Wayland) or xclip or xsel (X11)"
display=$DISPLAY
unset DISPLAY
fb_run "$LINK_EXE" --copy "$D/a b.txt"
export DISPLAY=$display
fb_expect_file "$FB_STDERR" "copy failed: no graphical session: neither WAYLAND_DISPLAY nor DISPLAY is set"

fb_log "uninstall removes exactly what was added"
echo '#!/bin/sh' >"$XDG_DATA_HOME/nautilus/scripts/mine"
fb_run "$LINK_EXE" --uninstall-actions
fb_expect_eq "uninstall: status" "$FB_STATUS" 0
fb_expect_file "$FB_STDOUT" "removed from Nautilus: $NAUTILUS" "removed from Caja: $CAJA" \
  "removed from Nemo: $NEMO" "removed from Dolphin: $DOLPHIN" "removed from Thunar: $UCA"
fb_expect_eq "uca.xml after uninstall" "$(fb_hex "$(cat "$UCA")")" "$(fb_hex "$USER_UCA")"
for f in "$NAUTILUS" "$CAJA" "$NEMO" "$DOLPHIN"; do [ ! -e "$f" ] || fb_fail "left behind: $f"; done
[ -e "$XDG_DATA_HOME/nautilus/scripts/mine" ] || fb_fail "removed a script of the user's"
fb_run "$LINK_EXE" --list-actions
fb_expect_file "$FB_STDOUT" "Nautilus: not installed" "Caja: not installed" "Nemo: not installed" \
  "Dolphin: not installed" "Thunar: not installed"

fb_finish
