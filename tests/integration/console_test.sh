#!/usr/bin/env bash
# The console as people and programs use it: through a real terminal, and
# through a pipe with a whole script of commands, in a throwaway HOME with
# fake desktop tools on PATH. Every run is bounded (fb_run).
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
exe=$(readlink -f "${1:?usage: console_test.sh PATH_TO_folderbeacon}")
fb_setup "$exe"

work=$FB_ROOT/work
mkdir -p "$work/bin"
for tool in xdg-mime gio xdg-open gdbus dbus-send notify-send; do
  printf '#!/bin/sh\nexit 0\n' > "$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
tools="$work/bin"  # the PATH the executable sees
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
# run_console INPUT: the console with the bytes of INPUT on its standard
# input; leaves FB_STATUS, FB_STDOUT and FB_STDERR.
run_console() {
  printf '%s' "$1" > "$work/input"
  FB_RUN_PATH="$tools" fb_run /bin/sh -c 'exec "$1" < "$0"' "$work/input" "$exe"
}

commands=$'\nCommands: install (i), uninstall (u), status (s), help (h), quit (q)\n'
prompt=$'\nfolderbeacon> '
banner="FolderBeacon Interactive Manager
Version: dev
Executable: $exe
Type \`status\` when you want to inspect installation and OS support.
$commands"
FB_RUN_PATH="$tools" fb_run "$exe" --help
usage=$(cat "$FB_STDOUT"; echo x); usage=${usage%x}
summary=$'\nStatus\n  OS: linux\n  Support: supported\n  Reason: Supported via a user-scoped desktop entry and launcher script.\n  Installed: no\n  Handler target: (none)\n  Matches current executable: n/a\n'
hints=$'Hints:\n  Use `status` only when you want to inspect installation and OS support.\n  Use `install` or `uninstall` for quick management actions.\n'

# A whole script through a pipe: the full transcript, byte for byte.
want="$banner$prompt""Refreshing status...
$summary$prompt""Install completed.
$prompt""Install completed.
$prompt""Unknown command: bogus word
$commands$prompt$usage$commands$hints$prompt""Uninstall completed.
$prompt""Leaving FolderBeacon interactive mode.
"
run_console $'status\ninstall\n  INSTALL\t\nbogus word  \nhelp\nu\nq\nstatus\n'
status=$FB_STATUS
got=$(cat "$FB_STDOUT"; echo x); got=${got%x}
if [[ $status != 0 || $got != "$want" || -s $FB_STDERR ]]; then
  fail "piped script: status $status"
  diff <(printf '%s' "$want") <(printf '%s' "$got") | head -20
else
  echo "ok   piped script"
fi

# A line of 65,536 bytes ends the console with an error.
run_console "$(head -c 65536 /dev/zero | tr '\0' x)"$'\nq\n'
status=$FB_STATUS
got=$(cat "$FB_STDOUT"; echo x); got=${got%x}
if [[ $status != 1 || $(cat "$FB_STDERR") != "interactive mode failed: "* || $got != "$banner$prompt" ]]; then
  fail "over-long line: status $status, stderr $(cat "$FB_STDERR")"
else
  echo "ok   over-long line"
fi

# Through a real terminal, waiting for each prompt before typing.
FB_RUN_PATH="$tools" fb_run /usr/bin/python3 "$here/pty_drive.py" "$work/tty" "$exe" \
  status install INSTALL frobnicate help q
status=$FB_STATUS
tty=$(cat "$work/tty")
[[ $status == 0 ]] || fail "terminal session: exit status $status"
for piece in "FolderBeacon Interactive Manager" "Executable: $exe" "Refreshing status..." \
  "  Installed: no" "Unknown command: frobnicate" "Hints:" "Leaving FolderBeacon interactive mode."; do
  [[ $tty == *"$piece"* ]] || fail "terminal session lacks: $piece"
done
[[ $(grep -c '^Install completed\.$' "$work/tty") == 2 ]] || fail "terminal session: two installs"
[[ $(sed -n 2p "$HOME/.local/bin/folderbeacon-handler") == "# folderbeacon-target=$exe" ]] ||
  fail "terminal session: launcher not installed"
grep -qx 'Exec=.*folderbeacon-handler %u' "$HOME/.local/share/applications/folderbeacon.desktop" ||
  fail "terminal session: desktop entry not installed"
((failures == 0)) && echo "ok   terminal session"

if ((failures > 0)); then echo "$failures failure(s)"; exit 1; fi
echo "all cases passed"
