#!/usr/bin/env bash
# The console as people and programs use it: through a real terminal, and
# through a pipe with a whole script of commands, in a throwaway HOME with
# fake desktop tools on PATH.
set -u
exe=$(readlink -f "${1:?usage: console_test.sh PATH_TO_folderbeacon}")
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME" "$work/bin"
for tool in xdg-mime gio xdg-open gdbus dbus-send; do
  printf '#!/bin/sh\nexit 0\n' > "$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
tools="$work/bin"  # the PATH the executable sees
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

commands=$'\nCommands: install (i), uninstall (u), status (s), help (h), quit (q)\n'
prompt=$'\nfolderbeacon> '
banner="FolderBeacon Interactive Manager
Version: dev
Executable: $exe
Type \`status\` when you want to inspect installation and OS support.
$commands"
usage=$(PATH="$tools" "$exe" --help; echo x); usage=${usage%x}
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
printf 'status\ninstall\n  INSTALL\t\nbogus word  \nhelp\nu\nq\nstatus\n' | PATH="$tools" "$exe" > "$work/out" 2> "$work/err"
status=$?
got=$(cat "$work/out"; echo x); got=${got%x}
if [[ $status != 0 || $got != "$want" || -s $work/err ]]; then
  fail "piped script: status $status"
  diff <(printf '%s' "$want") <(printf '%s' "$got") | head -20
else
  echo "ok   piped script"
fi

# A line of 65,536 bytes ends the console with an error.
{ head -c 65536 /dev/zero | tr '\0' x; printf '\nq\n'; } | PATH="$tools" "$exe" > "$work/out" 2> "$work/err"
status=$?
got=$(cat "$work/out"; echo x); got=${got%x}
if [[ $status != 1 || $(cat "$work/err") != "interactive mode failed: "* || $got != "$banner$prompt" ]]; then
  fail "over-long line: status $status, stderr $(cat "$work/err")"
else
  echo "ok   over-long line"
fi

# Through a real terminal, waiting for each prompt before typing.
PATH="$tools" /usr/bin/python3 "$here/pty_drive.py" "$work/tty" "$exe" status install INSTALL frobnicate help q
status=$?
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
