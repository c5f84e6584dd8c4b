#!/bin/bash
# folderbeacon-link and back: each path goes through folderbeacon-link, the
# link through folderbeacon in link mode, the real gdbus and a private bus to
# the recording file manager, which must be asked to show exactly that path.
# Paths that no link can carry are refused.
#
#   bash tests/integration/link_roundtrip_test.sh build/folderbeacon
# (folderbeacon-link is taken from beside folderbeacon)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fb_setup "${1:?usage: link_roundtrip_test.sh PATH_TO_FOLDERBEACON}"
LINK_EXE=$(dirname "$FB_EXE")/folderbeacon-link
[ -x "$LINK_EXE" ] || fb_die "not built: $LINK_EXE"

T=$FB_ROOT/t
mkdir -p "$T" || fb_die "cannot create $T"

# The path the recorded ShowItems call names, as hex: its only URI decoded.
revealed_hex() {
  /usr/bin/python3 -c '
import json, sys, urllib.parse
lines = open(sys.argv[1]).read().splitlines()
if len(lines) != 1:
    sys.exit("expected one call, got %d" % len(lines))
call = json.loads(lines[0])
uri = call["uris"][0] if call["method"] == "ShowItems" and len(call["uris"]) == 1 else ""
if not uri.startswith("file://"):
    sys.exit("unexpected call: " + lines[0])
print(urllib.parse.unquote_to_bytes(uri[len("file://"):]).hex())
' "$FB_FM_RECORD"
}

# Names below $T, with printf's backslash escapes.
long=$(printf 'L%.0s' {1..200})
NAMES=(
  'a b.txt'
  '  two  blanks'
  ' leading blank'
  'trailing blank /inside'
  '100%.txt'
  '%'
  '%25'
  'a%2Fb'
  '%zz%2'
  '#fragment'
  'q?x=1&y=2'
  "it's"
  'say "hi"'
  'a,b,,c'
  'semi;colon:at@plus+eq='
  '(paren) [bracket] {brace} <angle>'
  '~tilde*star!bang$dollar`tick`|bar^caret'
  'ä/ö€.txt'
  '日本語/ファイル'
  '\xff\xfe\x80.bin'
  'tab\there'
  'new\nline'
  'cr\rhere'
  '\x01\x1f\x7f'
  'mid\xc2\xa0nbsp'
  '-dash'
  '--'
  '..dots'
  "$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/end"
)

fb_start_bus
fb_link_tools gdbus
fb_start_file_manager

for name in "${NAMES[@]}"; do
  printf -v path '%s/%b' "$T" "$name"
  mkdir -p -- "$(dirname -- "$path")" && : >"$path" || fb_die "cannot create $(printf '%q' "$path")"
  fb_run "$LINK_EXE" -- "$path"
  fb_expect_eq "$(printf '%q' "$path"): folderbeacon-link status" "$FB_STATUS" 0 || continue
  fb_expect_file "$FB_STDERR"
  link=$(cat "$FB_STDOUT")
  fb_expect_eq "one line" "$(wc -l <"$FB_STDOUT")" 1
  [[ $link =~ ^folderbeacon:/[A-Za-z0-9._~/%-]*$ ]] || fb_fail "not in the once-decoded form: $link"
  : >"$FB_FM_RECORD"
  fb_run "$FB_EXE" "$link"
  fb_expect_eq "$link: folderbeacon status" "$FB_STATUS" 0
  fb_expect_eq "$link reveals" "$(revealed_hex)" "$(fb_hex "$path")"
done

fb_log "relative paths count from the working directory, cleaned, symbolic links kept"
mkdir -p "$T/rel/sub" && ln -s "$T/rel/sub" "$T/rel/link" || fb_die "cannot create $T/rel"
cd "$T/rel" && fb_run "$LINK_EXE" 'sub/../link/./x y' sub/ '' .
cd "$FB_ROOT" || fb_die "cannot return to $FB_ROOT"
fb_expect_eq "relative: status" "$FB_STATUS" 0
fb_expect_file "$FB_STDOUT" "$(fb_link_plain "$T/rel/link/x y")" "$(fb_link_plain "$T/rel/sub")" \
  "$(fb_link_plain "$T/rel")" "$(fb_link_plain "$T/rel")"
fb_expect_file "$FB_STDERR" "note: lstat $T/rel/link/x y: no such file or directory (linked all the same)"

fb_log "--strict refuses a missing path and links the rest"
fb_run "$LINK_EXE" --strict "$T/a b.txt" "$T/missing"
fb_expect_eq "strict: status" "$FB_STATUS" 1
fb_expect_file "$FB_STDOUT" "$(fb_link_plain "$T/a b.txt")"
fb_expect_file "$FB_STDERR" "cannot link \"$T/missing\": lstat $T/missing: no such file or directory"

fb_log "paths no link can carry are refused, with nothing printed for them"
REFUSED=(
  'end blank '                 'links drop white space at the end of a path' '"%s/end blank "'
  'end newline\n'              'links drop white space at the end of a path' '"%s/end newline\\n"'
  'end tab\t'                  'links drop white space at the end of a path' '"%s/end tab\\t"'
  'end nbsp\xc2\xa0'           'links drop white space at the end of a path' '"%s/end nbsp\\u00a0"'
  'end ideographic\xe3\x80\x80' 'links drop white space at the end of a path' '"%s/end ideographic\\u3000"'
  'back\\slash'                'links read a backslash as "/"'               '"%s/back\\\\slash"'
)
for ((i = 0; i < ${#REFUSED[@]}; i += 3)); do
  printf -v path '%s/%b' "$T" "${REFUSED[i]}"
  : >"$path" || fb_die "cannot create $(printf '%q' "$path")"
  printf -v quoted "${REFUSED[i + 2]}" "$T"
  fb_run "$LINK_EXE" "$T/a b.txt" "$path"
  fb_expect_eq "$quoted: status" "$FB_STATUS" 1
  fb_expect_file "$FB_STDOUT" "$(fb_link_plain "$T/a b.txt")"
  fb_expect_file "$FB_STDERR" "cannot link $quoted: ${REFUSED[i + 1]}"
done

fb_log "HTML and Markdown"
fb_run "$LINK_EXE" --html "$T/say \"hi\"" "$T/(paren) [bracket] {brace} <angle>"
fb_expect_eq "html: status" "$FB_STATUS" 0
fb_expect_file "$FB_STDOUT" \
  "<a href=\"$(fb_link_plain "$T/say \"hi\"")\">say &quot;hi&quot;</a>" \
  "<a href=\"$(fb_link_plain "$T/(paren) [bracket] {brace} <angle>")\">(paren) [bracket] {brace} &lt;angle&gt;</a>"
fb_run "$LINK_EXE" --markdown "$T/(paren) [bracket] {brace} <angle>"
fb_expect_file "$FB_STDOUT" \
  "[\\(paren\\) \\[bracket\\] {brace} \\<angle\\>]($(fb_link_plain "$T/(paren) [bracket] {brace} <angle>"))"

fb_log "command-line rules"
fb_run "$LINK_EXE" --html=maybe x
fb_expect_eq "bad value: status" "$FB_STATUS" 2
fb_expect_file "$FB_STDERR" 'invalid boolean value "maybe" for -html: parse error'
fb_run "$LINK_EXE"
fb_expect_eq "no path: status" "$FB_STATUS" 2
fb_expect_file "$FB_STDERR" 'no PATH given'
fb_run "$LINK_EXE" -h
fb_expect_eq "help: status" "$FB_STATUS" 0
grep -q '^Usage: folderbeacon-link \[options\] PATH\.\.\.$' "$FB_STDOUT" || fb_fail "help: no usage text"
fb_expect_file "$FB_STDERR"

fb_finish
