#!/usr/bin/env bash
# The command line as a user meets it: every outcome of a run, with its
# standard output, standard error and exit status, through the built
# executable, in a throwaway HOME with fake desktop tools on PATH. Every
# run is bounded (fb_run).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
exe=$(readlink -f "${1:?usage: cli_test.sh PATH_TO_folderbeacon}")
fb_setup "$exe"

work=$FB_ROOT/work
mkdir -p "$work/bin" "$work/none"
log="$work/calls.log"
# Each fake tool records its arguments, one per line after its name, and exits 0.
for tool in xdg-mime gio xdg-open gdbus dbus-send; do
  cat > "$work/bin/$tool" <<TOOL
#!/bin/sh
{ echo "\${0##*/}"; for a in "\$@"; do printf '  %s\n' "\$a"; done; } >> "$log"
TOOL
  chmod +x "$work/bin/$tool"
done
tools="$work/bin"  # the PATH the executable sees

failures=0
usage=$(printf '%s\n' \
  'FolderBeacon dev - install/uninstall/check for folderbeacon:// protocol' \
  'Usage:' \
  '  --install     Install the folderbeacon:// protocol handler for the current user' \
  '  --uninstall   Remove the folderbeacon:// protocol handler for the current user' \
  '  --check       Print installation and support status for this executable' \
  '  <folderbeacon://...>   Treat the first arg as an incoming protocol URL' \
  '  (no args)     Start the interactive installer and status console' \
  'Manual: man folderbeacon, and /usr/share/doc/folderbeacon/README.md'; echo x)
usage=${usage%x}
console_end=$(printf 'FolderBeacon Interactive Manager\nVersion: dev\nExecutable: %s\nType `status` when you want to inspect installation and OS support.\n\nCommands: install (i), uninstall (u), status (s), help (h), quit (q)\n\nfolderbeacon> \n' "$exe"; echo x)
console_end=${console_end%x}
installed=$'Installed folderbeacon protocol handler.\n'
launcher="$HOME/.local/bin/folderbeacon-handler"

# run ARGS...: the executable with ARGS and PATH=$tools, standard input from
# /dev/null; leaves FB_STATUS, FB_STDOUT and FB_STDERR.
run() { FB_RUN_PATH="$tools" fb_run "$exe" "$@"; }

# check NAME STATUS STDOUT STDERR ARGS...: runs the executable with ARGS
# and compares everything byte for byte.
check() {
  local name=$1 want_status=$2 want_out=$3 want_err=$4
  shift 4
  rm -f "$log"
  run "$@"
  local status=$FB_STATUS
  local out err
  out=$(cat "$FB_STDOUT"; echo x); out=${out%x}
  err=$(cat "$FB_STDERR"; echo x); err=${err%x}
  if [[ $status != "$want_status" || $out != "$want_out" || $err != "$want_err" ]]; then
    echo "FAIL $name: status $status (want $want_status)"
    diff <(printf '%s' "$want_out") <(printf '%s' "$out") | sed 's/^/  stdout /'
    diff <(printf '%s' "$want_err") <(printf '%s' "$err") | sed 's/^/  stderr /'
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

# calls WANT NAME: the fake tools were called exactly as WANT says.
calls() {
  local got
  got=$(cat "$log" 2>/dev/null)
  if [[ $got != "$1" ]]; then
    echo "FAIL $2: tool calls differ"; diff <(printf '%s\n' "$1") <(printf '%s\n' "$got") | sed 's/^/  /'
    failures=$((failures + 1))
    return 1
  fi
}

gdbus_call() {
  printf 'gdbus\n  call\n  --session\n  --dest\n  org.freedesktop.FileManager1\n  --object-path\n  /org/freedesktop/FileManager1\n  --method\n  org.freedesktop.FileManager1.ShowItems\n  %s\n  \n' "$1"
}

# Help requests and command-line errors.
for h in -h -help --help --help=x; do check "help $h" 0 "$usage" "" "$h"; done
check "help after --install installs nothing" 0 "$usage" "" --install --help
[[ -e $launcher ]] && { echo "FAIL --install --help installed"; failures=$((failures + 1)); }
check "undefined option" 2 "$usage" $'flag provided but not defined: -bogus\n' --bogus
check "undefined option after --install" 2 "$usage" $'flag provided but not defined: -bogus\n' --install --bogus
[[ -e $launcher ]] && { echo "FAIL --install --bogus installed"; failures=$((failures + 1)); }
check "three dashes" 2 "$usage" $'bad flag syntax: ---install\n' ---install
check "bad boolean" 2 "$usage" $'invalid boolean value "yes" for -install: parse error\n' --install=yes

# Link mode.
check "link revealed" 0 "" "" 'folderbeacon:///tmp/a%20b'
calls "$(gdbus_call "['file:///tmp/a%20b']")" "link revealed"
check "only the first link" 0 "" "" folderbeacon:/tmp/one folderbeacon:/tmp/two
calls "$(gdbus_call "['file:///tmp/one']")" "only the first link"
check "option after the link" 0 "" "" folderbeacon:/tmp/x --check
calls "$(gdbus_call "['file:///tmp/x']")" "option after the link"
for f in -install=false -install=0 --install=False; do
  check "link after $f" 0 "" "" "$f" folderbeacon:/tmp/x
done
check "-- then -x" 1 "" $'parse error: scheme is not folderbeacon\n' -- -x
check "lone dash" 1 "" $'parse error: scheme is not folderbeacon\n' -
check "empty link" 1 "" $'parse error: scheme is not folderbeacon\n' ""
check "bad escape" 1 "" $'parse error: invalid URL escape "%zz"\n' 'folderbeacon:/tmp/%zz'
tools="$work/none" check "no tools to reveal" 1 "" \
  $'launcher error: no supported Linux file-manager commands are available\n' folderbeacon:/tmp/x
calls "" "no tools to reveal"

# Where notify-send is on PATH, each failure is told once more on the desktop,
# the error text as the body; standard error and the status stay as they are.
mkdir -p "$work/notify"
cp "$work/bin/gdbus" "$work/notify/notify-send"
told() {
  printf 'notify-send\n  --app-name=FolderBeacon\n  --icon=dialog-warning\n  --\n  %s\n  %s' \
    'FolderBeacon could not show a link' "$1"
}
tools="$work/notify" check "parse error, told" 1 "" $'parse error: invalid URL escape "%zz"\n' 'folderbeacon:/tmp/%zz'
calls "$(told 'invalid URL escape "%zz"')" "parse error, told"
tools="$work/notify" check "no tools to reveal, told" 1 "" \
  $'launcher error: no supported Linux file-manager commands are available\n' folderbeacon:/tmp/x
calls "$(told 'no supported Linux file-manager commands are available')" "no tools to reveal, told"

# The console opens when no option is set and nothing is left over.
check "no arguments" 0 "$console_end" ""
check "-install=false alone" 0 "$console_end" "" -install=false
check "-- alone" 0 "$console_end" "" --

# Install, check, uninstall.
tools="$work/none" check "install unsupported" 1 "" \
  $'install failed: No supported protocol registration tool was found. Install xdg-mime or gio.\n' --install
# Registration and nothing more: without a system-wide handler there is no
# remark to make, so no status query either.
install_calls=$'xdg-mime\n  default\n  folderbeacon.desktop\n  x-scheme-handler/folderbeacon'
check "install" 0 "$installed" "" --install
calls "$install_calls" "install"
check "install wins over uninstall" 0 "$installed" "" --install --uninstall
check "install ignores the link" 0 "$installed" "" --install folderbeacon:/tmp/x
calls "$install_calls" "install ignores the link"
[[ $(sed -n 2p "$launcher") == "# folderbeacon-target=$exe" ]] || { echo "FAIL marker line"; failures=$((failures + 1)); }

run --check
status=$FB_STATUS
if [[ $status != 0 || $(head -c 8 "$FB_STDOUT") != $'\nStatus' || -s $FB_STDERR ]] ||
   ! grep -qx '  Installed: yes' "$FB_STDOUT" || ! grep -qx '  Matches current executable: yes' "$FB_STDOUT"; then
  echo "FAIL check installed: status $status"; cat "$FB_STDOUT" "$FB_STDERR"; failures=$((failures + 1))
else
  echo "ok   check installed"
fi

check "uninstall" 0 $'Uninstalled folderbeacon protocol handler.\n' "" --uninstall
check "uninstall again" 0 $'Uninstalled folderbeacon protocol handler.\n' "" --uninstall
run --check
status=$FB_STATUS
if [[ $status != 1 ]] || ! grep -qx '  Installed: no' "$FB_STDOUT"; then
  echo "FAIL check not installed: status $status"; failures=$((failures + 1))
else
  echo "ok   check not installed"
fi
mkdir -p "$launcher/keep"
check "uninstall blocked" 1 "" \
  "uninstall failed: remove $launcher: directory not empty"$'\n' --uninstall
rm -rf "$launcher"

# Each way to install and uninstall calls the tools exactly as it did before
# there was a system-wide handler to remark on; the remark, and the query it
# needs, come only when a system data folder holds folderbeacon.desktop.
query_calls=$'xdg-mime\n  query\n  default\n  x-scheme-handler/folderbeacon'
gio_query_calls=$'gio\n  mime\n  x-scheme-handler/folderbeacon'
system_entry=$FB_SHARE/applications/folderbeacon.desktop
console_run() {  # console_run COMMAND: the console, given COMMAND then quit
  printf '%s\nquit\n' "$1" >"$work/console-input"
  FB_RUN_PATH="$tools" fb_run /bin/sh -c 'exec "$1" < "$0"' "$work/console-input" "$exe"
}
mkdir -p "$work/gio-only"
ln -s "$work/bin/gio" "$work/gio-only/gio"
# mode | tools | system entry | the calls
while IFS='|' read -r mode which entry want; do
  rm -f "$log" "$system_entry"
  if [[ $entry == yes ]]; then
    mkdir -p "${system_entry%/*}"
    printf '[Desktop Entry]\nType=Application\nName=FolderBeacon\nExec=%s %%u\n' "$exe" >"$system_entry"
  fi
  case $which in xdg-mime) dir=$work/bin ;; gio) dir=$work/gio-only ;; esac
  case $mode in
    --install | --uninstall) tools=$dir run "$mode" ;;
    console-*) tools=$dir console_run "${mode#console-}" ;;
  esac
  out=$(cat "$FB_STDOUT")
  name="$mode, $which, system entry: $entry"
  if [[ $FB_STATUS != 0 ]]; then
    echo "FAIL $name: status $FB_STATUS"; cat "$FB_STDERR"; failures=$((failures + 1))
  fi
  if [[ $entry == yes && $out != *"system-wide"* ]] || [[ $entry == no && $out == *"system-wide"* ]]; then
    echo "FAIL $name: the remark on the system-wide handler"; printf '%s\n' "$out"; failures=$((failures + 1))
  fi
  want=${want//QUERY/$query_calls}
  want=${want//GIOQ/$gio_query_calls}
  calls "$(printf '%b' "$want")" "$name" && echo "ok   $name: the tool calls"
done <<'CASES'
--install|xdg-mime|no|xdg-mime\n  default\n  folderbeacon.desktop\n  x-scheme-handler/folderbeacon
--install|xdg-mime|yes|xdg-mime\n  default\n  folderbeacon.desktop\n  x-scheme-handler/folderbeacon\nQUERY
--install|gio|no|gio\n  mime\n  x-scheme-handler/folderbeacon\n  folderbeacon.desktop
--install|gio|yes|gio\n  mime\n  x-scheme-handler/folderbeacon\n  folderbeacon.desktop\nGIOQ
--uninstall|xdg-mime|no|
--uninstall|xdg-mime|yes|QUERY
console-install|xdg-mime|no|xdg-mime\n  default\n  folderbeacon.desktop\n  x-scheme-handler/folderbeacon
console-install|xdg-mime|yes|xdg-mime\n  default\n  folderbeacon.desktop\n  x-scheme-handler/folderbeacon\nQUERY
console-uninstall|xdg-mime|no|
console-uninstall|xdg-mime|yes|QUERY
CASES
rm -f "$system_entry"

# The console ends with an error on an over-long line.
head -c 65536 /dev/zero | tr '\0' x > "$work/long-line"
FB_RUN_PATH="$tools" fb_run /bin/sh -c 'exec "$1" < "$0"' "$work/long-line" "$exe"
status=$FB_STATUS
if [[ $status != 1 || $(cat "$FB_STDERR") != "interactive mode failed: "* ]]; then
  echo "FAIL long console line: status $status"; failures=$((failures + 1))
else
  echo "ok   long console line"
fi

if ((failures > 0)); then echo "$failures failure(s)"; exit 1; fi
echo "all cases passed"
