# shellcheck shell=bash
# Helpers for the tests that run a whole desktop session as its user: the
# display server, the session bus and the applications all run as a user
# who is not root (nobody when the test runs as root, else the caller), in
# the throwaway HOME that fb_setup made. Source it after lib.sh and
# desktop_lib.sh, after fb_setup:
#
#   fbs_become_user                  HOME and FB_ROOT handed to the user;
#                                    on exit, fbs_end_marked before fb_cleanup
#   fbs_as_user CMD ARG...           run CMD as the user, system PATH, marked
#   fbs_start NAME CMD ARG...        start CMD as the user in the background,
#                                    its output in $FB_LOG/NAME.log; pid in
#                                    FBS_PID, recorded for the clean-up
#   fbs_start_bus SERVICE_FILE...    a private session bus run by the user,
#                                    activating only these services; exports
#                                    DBUS_SESSION_BUS_ADDRESS, pid in FBS_BUS_PID
#   fbs_end_marked                   end, by pid, every process that carries
#                                    this test's mark (what the bus and the
#                                    user's tools started) but the bus; a
#                                    wl-copy that serves the Wayland
#                                    selection is ended by clearing it
#
# Firefox following links (after the compositor is up):
#   fbs_start_recorder RECORD        the recording file manager
#                                    (filemanager_service.py) run by the
#                                    user, its calls in RECORD; returns once
#                                    it owns the bus name; pid in FBS_PID
#   fbs_install_launcher FILE        a copy of the handler installed by
#                                    --install as the user; the file the
#                                    launcher runs becomes a wrapper that
#                                    appends the values of
#                                    XDG_ACTIVATION_TOKEN and
#                                    DESKTOP_STARTUP_ID ("-" when unset) to
#                                    FILE, one line a start, then runs it
#   fbs_link_pages DIR FILE...       DIR/link-I.html for the I-th FILE: a
#                                    small link to it with the keyboard
#                                    focus, the title "FB link I STATE";
#                                    served from 127.0.0.1 at FBS_ORIGIN;
#                                    each page goes to the page DIR/next.txt
#                                    names. STATE is what a key would meet:
#                                    "ready" once the page has loaded and
#                                    its link has the page's focus,
#                                    "pressed" once Return reached the link,
#                                    else "waiting"
#   fbs_page_ready TITLE I           TITLE says page I is ready for Return:
#                                    the title of the window that has the
#                                    focus, so that it is Firefox's too
#   fbs_page_pressed TITLE I         TITLE says Return reached link I
#   fbs_press_return I STARTS N TITLE_FN KEY_CMD...
#                                    Return on page I's link (KEY_CMD types
#                                    it) once TITLE_FN prints a title that
#                                    says the page is ready, at a person's
#                                    pace; once more when the key was lost
#                                    (see the function)
#   fbs_start_firefox [--policy]     Firefox ESR as a Wayland client on
#                                    link-0.html, its own profile letting
#                                    folderbeacon: links through; with
#                                    --policy and as root, the managed
#                                    policy AutoLaunchProtocolsFromOrigins
#                                    allowing FBS_ORIGIN does that instead
#                                    (written only where no policy file is,
#                                    removed on exit before the clean-up)
#   fbs_token_of LINE                the startup id the handler should hand
#                                    on, for a LINE of fbs_install_launcher's
#                                    FILE: XDG_ACTIVATION_TOKEN, else
#                                    DESKTOP_STARTUP_ID, else ""
#   fbs_expect_show_items WHAT RECORD N FILE TOKEN
#                                    the N-th call in RECORD (waited for) is
#                                    ShowItems of exactly FILE carrying TOKEN
#   fbs_clipboard_paths              the text/uri-list on the Wayland
#                                    clipboard as decoded paths, one a line
#   fbs_end_app CLASS                end, by pid, the processes of the
#                                    windows of CLASS (GNOME Shell)
#
# GNOME Shell (after fbs_start_bus):
#   fbs_start_gnome_shell            GNOME Shell headless on Wayland (no
#                                    XWayland) with a 1280x1024 monitor, in
#                                    unsafe mode, its overview closed;
#                                    exports WAYLAND_DISPLAY, pid in
#                                    FBS_SHELL_PID
#   fbs_shell_eval JS                the value of JS in the shell (JSON),
#                                    through org.gnome.Shell.Eval; fails when
#                                    JS throws
#   fbs_shell_focus                  the WM_CLASS of the focused window, or ""
#   fbs_shell_sequences              the ids of mutter's startup sequences,
#                                    one a line
#   fbs_shell_keys KEY...            keys typed through
#                                    org.gnome.Mutter.RemoteDesktop: Return,
#                                    Tab, Escape, a letter, or ctrl+c
#   fbs_shell_screenshot FILE        a PNG of the whole screen
#
# Every process started through these carries FOLDERBEACON_TEST_MARK=FB_ROOT
# in its environment, and so does what they start, however it forks (a
# daemon that wl-copy leaves, a file manager the bus activates); that is how
# fbs_end_marked finds them, and it checks each against /proc before ending it.

fbs_become_user() {
  # shellcheck disable=SC2154  # set by the trap itself
  trap '_fbs_status=$?; fbs_remove_policy; fbs_end_marked; (exit $_fbs_status); fb_cleanup' EXIT
  if [ "$(id -u)" = 0 ]; then
    FBS_USER=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    chmod 755 "$FB_ROOT" || fb_die "cannot open $FB_ROOT to the desktop user"
    chown -R nobody:nogroup "$HOME" || fb_die "cannot hand $HOME to nobody"
  else
    FBS_USER=()
  fi
  export GSETTINGS_BACKEND=memory
}

fbs_as_user() {
  "${FBS_USER[@]}" env PATH="$FBD_SYSTEM_PATH" "FOLDERBEACON_TEST_MARK=$FB_ROOT" "$@"
}

fbs_start() {
  local name=$1
  shift
  # A simple command, not a function, so that $! is the process itself.
  "${FBS_USER[@]}" env PATH="$FBD_SYSTEM_PATH" "FOLDERBEACON_TEST_MARK=$FB_ROOT" "$@" >>"$FB_LOG/$name.log" 2>&1 &
  FBS_PID=$!
  fb_track_pid "$FBS_PID"
}

fbs_start_bus() {
  local dir=$FB_ROOT/services address=$FB_ROOT/bus.address
  mkdir -p "$dir" && cp -- "$@" "$dir/" || fb_die "cannot copy the service files"
  fb_bus_config "$dir" >"$FB_ROOT/bus.conf"
  rm -f "$address"
  fbs_start bus dbus-daemon --config-file="$FB_ROOT/bus.conf" --nofork --nopidfile --print-address=3 \
    3>"$address"
  FBS_BUS_PID=$FBS_PID
  _fbs_bus_listens() { [ -s "$address" ] || ! fb_pid_alive "$FBS_BUS_PID"; }
  fb_wait_until 10 _fbs_bus_listens
  [ -s "$address" ] || fb_die "dbus-daemon did not start: $(cat "$FB_LOG/bus.log")"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$address")
  export DBUS_SESSION_BUS_ADDRESS
}

_fbs_marked_pids() {
  local env pid
  while IFS= read -r env; do
    pid=${env#/proc/}
    printf '%s\n' "${pid%/environ}"
  done < <(grep -lzxF "FOLDERBEACON_TEST_MARK=$FB_ROOT" /proc/[0-9]*/environ 2>/dev/null)
}

_fbs_wl_copy_serves() {
  local pid
  for pid in $(_fbs_marked_pids); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = wl-copy ] && return 0
  done
  return 1
}

# wl-copy serves the selection from a folder it makes in /tmp, whatever
# TMPDIR says, until another client takes the selection or the compositor
# goes; then it removes the folder and ends. Ended by a signal, it leaves the
# folder behind. So while the compositor runs, the selection is cleared,
# which ends every wl-copy of the session that way.
fbs_release_clipboard() {
  [ -n "${WAYLAND_DISPLAY:-}" ] && _fbs_wl_copy_serves || return 0
  fbs_as_user timeout 5 wl-copy --clear >/dev/null 2>&1
  if fb_wait_until 5 eval '! _fbs_wl_copy_serves'; then
    fb_log "the Wayland selection is cleared: wl-copy ended by itself"
  else
    fb_log "wl-copy still serves after wl-copy --clear"
  fi
}

fbs_end_marked() {
  local pid start
  fbs_release_clipboard
  for pid in $(_fbs_marked_pids); do
    [ "$pid" = "${FBS_BUS_PID:-}" ] && continue
    start=$(fb_start_time "$pid") || continue
    [ -n "${FB_PID_START[$pid]:-}" ] || FB_PIDS+=("$pid")
    FB_PID_START[$pid]=$start
    fb_end_pid "$pid"
  done
}

fbs_start_gnome_shell() {
  # The shell asks logind about seats, since /run/systemd/seats may exist
  # without a system bus: a bus of our own stands in, with nobody on it.
  local system=$FB_ROOT/system-bus address=$FB_ROOT/system-bus/address
  mkdir -p "$system" && chmod 755 "$system" || fb_die "cannot create $system"
  fb_bus_config "" | sed "s|unix:dir=[^<]*|unix:dir=$system|" >"$system/bus.conf"
  chmod 777 "$system"
  fbs_start system-bus dbus-daemon --config-file="$system/bus.conf" --nofork --nopidfile --print-address=3 \
    3>"$address"
  local bus_pid=$FBS_PID
  _fbs_system_bus_listens() { [ -s "$address" ] || ! fb_pid_alive "$bus_pid"; }
  fb_wait_until 10 _fbs_system_bus_listens
  [ -s "$address" ] || fb_die "the stand-in system bus did not start: $(cat "$FB_LOG/system-bus.log")"
  DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$address")
  export DBUS_SYSTEM_BUS_ADDRESS
  # Settings in a file of the user's, so that the welcome dialog stays shut.
  export GSETTINGS_BACKEND=keyfile
  fbs_as_user mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings" || fb_die "cannot create the settings folder"
  printf '[org/gnome/shell]\nwelcome-dialog-last-shown-version=%s\n' "'999'" |
    fbs_as_user tee "$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" >/dev/null
  export WAYLAND_DISPLAY=fb-gnome-shell XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
  fbs_start gnome-shell gnome-shell --headless --wayland --no-x11 --wayland-display "$WAYLAND_DISPLAY" \
    --virtual-monitor 1280x1024 --unsafe-mode
  FBS_SHELL_PID=$FBS_PID
  _fbs_shell_up() { ! fb_pid_alive "$FBS_SHELL_PID" || [ "$(fbs_shell_eval 'Main.layoutManager._startingUp')" = false ]; }
  fb_wait_until 60 _fbs_shell_up
  fb_pid_alive "$FBS_SHELL_PID" || fb_die "GNOME Shell did not start: $(tail -n 5 "$FB_LOG/gnome-shell.log")"
  [ "$(fbs_shell_eval 'Main.layoutManager._startingUp')" = false ] || fb_die "GNOME Shell did not finish starting"
  # What the bus starts (file managers, portals) must find the shell.
  fbs_as_user gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.UpdateActivationEnvironment \
    "{'WAYLAND_DISPLAY': '$WAYLAND_DISPLAY', 'XDG_SESSION_TYPE': 'wayland', 'XDG_CURRENT_DESKTOP': 'GNOME'}" \
    >/dev/null || fb_die "cannot hand the bus the shell's display"
  fbs_shell_eval 'Main.overview.hide()' >/dev/null
  _fbs_overview_shut() { [ "$(fbs_shell_eval 'Main.overview.visible')" = false ]; }
  fb_wait_until 10 _fbs_overview_shut || fb_die "GNOME Shell's overview stays open"
}

fbs_shell_eval() {
  local out
  out=$(fbs_as_user timeout 10 gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.gnome.Shell.Eval "$1" 2>/dev/null) || return 1
  # (true, 'VALUE'): the value is JSON in a GVariant string.
  [[ $out == "(true, '"*"')" ]] || return 1
  out=${out#"(true, '"}
  out=${out%"')"}
  printf '%s\n' "${out//\\\'/\'}"
}

fbs_shell_focus() {
  fbs_shell_eval 'global.display.focus_window ? global.display.focus_window.get_wm_class() : ""' | tr -d '"'
}

fbs_shell_sequences() {
  fbs_shell_eval 'imports.gi.Shell.WindowTracker.get_default().get_startup_sequences().map(s => s.get_id()).join(" ")' |
    tr -d '"' | tr ' ' '\n' | sed '/^$/d'
}

fbs_shell_keys() {
  fbs_as_user timeout 20 /usr/bin/python3 "$(fbd_helper gnome_keys.py)" "$@"
}

fbs_shell_screenshot() {
  fbs_as_user timeout 20 gdbus call --session --dest org.gnome.Shell.Screenshot \
    --object-path /org/gnome/Shell/Screenshot --method org.gnome.Shell.Screenshot.Screenshot false false "$1" \
    >/dev/null
}

fbs_start_recorder() {
  local ready=$XDG_RUNTIME_DIR/fm.ready
  rm -f -- "$ready"
  fbs_start fm /usr/bin/python3 "$(fbd_helper filemanager_service.py)" --record "$1" --ready "$ready"
  fb_wait_for_file "$ready" || fb_die "the recording file manager did not start"
}

fbs_install_launcher() {
  local file=$1 exe log=$FB_LOG/install.log
  exe=$(fbd_copy_exe app)
  fbs_as_user "$exe" --install >>"$log" 2>&1 || fb_die "--install failed: $(cat "$log")"
  fbs_as_user touch "$file" || fb_die "cannot create $file"
  mv -- "$exe" "$exe.real" || fb_die "cannot move $exe"
  # shellcheck disable=SC2016  # the wrapper expands these itself
  printf '#!/bin/sh\nprintf "%%s %%s\\n" "${XDG_ACTIVATION_TOKEN:--}" "${DESKTOP_STARTUP_ID:--}" >>%s\nexec %s "$@"\n' \
    "$(printf '%q' "$file")" "$(printf '%q' "$exe.real")" >"$exe" && chmod 755 "$exe" || fb_die "cannot write $exe"
}

fbs_link_pages() {
  local www=$1 i
  shift
  local files=("$@")
  mkdir -p "$www" || fb_die "cannot create $www"
  for i in "${!files[@]}"; do
    # The title tells the test when a key may go: a Return typed before the
    # page is loaded, or while the link lacks the focus, goes nowhere (the
    # window's focus is the compositor's to tell: the page learns of it only
    # once a keyboard exists, and a headless compositor makes one for the
    # first typed key). Typed keys can be lost on the way, and "pressed"
    # tells a lost Return from a slow handler.
    cat >"$www/link-$i.html" <<EOF
<!doctype html><html><head><meta charset="utf-8"><title>loading</title></head>
<body><a href="$(fb_link_url "${files[i]}")" style="font: 24px sans-serif">${files[i]##*/}</a>
<script>
const link = document.links[0];
let pressed = false;
function report() {
  const ready = document.readyState === "complete" && document.activeElement === link;
  document.title = "FB link $i " + (pressed ? "pressed" : ready ? "ready" : "waiting");
}
link.addEventListener("keydown", (e) => { if (e.key === "Enter") { pressed = true; report(); } });
for (const what of ["focus", "blur"]) { addEventListener(what, report); link.addEventListener(what, report); }
addEventListener("load", report);
link.focus();
report();
setInterval(async () => {
  const next = (await (await fetch("next.txt", {cache: "no-store"})).text()).trim();
  if (next && !location.pathname.endsWith("/" + next)) location.href = next;
  report();
}, 300);
</script>
</body></html>
EOF
  done
  printf 'link-0.html\n' >"$www/next.txt"
  chmod -R a+rX "$www"
  # The server picks a free port and says which in its first line.
  /usr/bin/python3 -u -m http.server --bind 127.0.0.1 --directory "$www" 0 >"$FB_LOG/http.log" 2>&1 &
  fb_track_pid $!
  _fbs_server_port() { grep -q '^Serving HTTP on .* port [0-9]' "$FB_LOG/http.log"; }
  fb_wait_until 10 _fbs_server_port || fb_die "the web server did not start: $(cat "$FB_LOG/http.log")"
  FBS_ORIGIN=http://127.0.0.1:$(sed -n 's/^Serving HTTP on .* port \([0-9][0-9]*\) .*/\1/p' "$FB_LOG/http.log")
}

fbs_page_ready() { [[ $1 == "FB link $2 ready"* ]]; }
fbs_page_pressed() { [[ $1 == "FB link $2 pressed"* ]]; }

# The key goes once the focused window's title (TITLE_FN prints it) says
# the page is ready, a bounded wait, and after fb_pace_link: several links in
# a row come at a person's pace, so that the limit on links holds none back.
# A typed key is lost now and then on the way (a compositor's virtual
# keyboard still being set up, a focus change in flight): when within 5 s
# neither the page saw Return nor the handler started (line N of STARTS),
# it goes once more. A key the page saw is never typed again, so no link is
# followed twice. Status 1, the reason in FBS_WHY, when the page never
# became ready.
fbs_press_return() {
  local page=$1 starts=$2 n=$3 title_fn=$4 try
  shift 4
  # Arguments, not the caller's variables: fb_wait_until has an i of its own.
  _fbs_ready() { fbs_page_ready "$("$1")" "$2"; }
  _fbs_pressed() { fbs_page_pressed "$("$1")" "$2" || [ "$(wc -l <"$3")" -ge "$4" ]; }
  for try in 1 2; do
    if ! fb_wait_until 30 _fbs_ready "$title_fn" "$page"; then
      # shellcheck disable=SC2034  # read by the caller
      FBS_WHY="page $page is not ready for Return (its window: \"$("$title_fn")\")"
      return 1
    fi
    fb_pace_link
    "$@"
    fb_wait_until 5 _fbs_pressed "$title_fn" "$page" "$starts" "$n" && return 0
    [ "$try" = 2 ] || fb_log "link $page: Return did not reach the link; once more"
  done
  return 0
}

# The policy file is a system file: never written over, and only ever
# removed by the test that wrote it.
FBS_POLICY=/usr/lib/firefox-esr/distribution/policies.json
FBS_POLICY_WRITTEN=0

fbs_remove_policy() {
  [ "$FBS_POLICY_WRITTEN" = 1 ] && rm -f -- "$FBS_POLICY"
  FBS_POLICY_WRITTEN=0
}

fbs_start_firefox() {
  local profile=$HOME/firefox-profile
  if [ "${1:-}" = --policy ] && [ "$(id -u)" = 0 ]; then
    if [ -e "$FBS_POLICY" ] || [ -L "$FBS_POLICY" ]; then
      fb_log "$FBS_POLICY exists and is not this test's to change: the profile's settings let the links through"
    else
      FBS_POLICY_WRITTEN=1
      printf '{"policies":{"AutoLaunchProtocolsFromOrigins":[{"protocol":"folderbeacon","allowed_origins":["%s"]}]}}\n' \
        "$FBS_ORIGIN" >"$FBS_POLICY" || fb_die "cannot write $FBS_POLICY"
    fi
  fi
  fbs_as_user mkdir -p "$profile" || fb_die "cannot create $profile"
  fbs_as_user tee "$profile/user.js" >/dev/null <<'EOF'
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.enabled", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("services.settings.server", "http://127.0.0.1:9/");
EOF
  # Without the policy, the user's own settings let the links through.
  if [ "$FBS_POLICY_WRITTEN" = 0 ]; then
    fbs_as_user tee -a "$profile/user.js" >/dev/null <<'EOF'
user_pref("security.external_protocol_requires_permission", false);
user_pref("network.protocol-handler.external.folderbeacon", true);
user_pref("network.protocol-handler.warn-external.folderbeacon", false);
EOF
  fi
  fbs_start firefox env MOZ_ENABLE_WAYLAND=1 firefox-esr --no-remote --profile "$profile" "$FBS_ORIGIN/link-0.html"
}

fbs_token_of() {
  local xdg=${1% *} desktop=${1#* }
  [ "$xdg" != - ] && { printf '%s' "$xdg"; return; }
  [ "$desktop" != - ] && printf '%s' "$desktop"
}

fbs_expect_show_items() {
  local what=$1 record=$2 n=$3 uri
  uri=file://$(fb_percent_encode "$4")
  _fbs_recorded() { [ "$(wc -l 2>/dev/null <"$record" || echo 0)" -ge "$n" ]; }
  if fb_wait_until 20 _fbs_recorded; then
    fb_expect_eq "$what: ShowItems" "$(sed -n "${n}p" "$record")" \
      "$(printf '{"method":"ShowItems","uris":["%s"],"startup":"%s"}' "${uri//%2C/,}" "$5")"
  else
    fb_fail "$what: no ShowItems arrived"
  fi
}

fbs_clipboard_paths() {
  fbs_as_user timeout 5 wl-paste -n -t text/uri-list 2>>"$FB_LOG/clipboard.log" | /usr/bin/python3 -c '
import sys, urllib.parse
for line in sys.stdin.read().splitlines():
    if line.startswith("file://"):
        print(urllib.parse.unquote(line[len("file://"):]).rstrip("/"))'
}

fbs_end_app() {
  local pid
  for pid in $(fbs_shell_eval 'global.get_window_actors().map(a => a.meta_window)
      .filter(w => w.get_wm_class() == "'"$1"'").map(w => w.get_pid()).join(" ")' | tr -d '"'); do
    [[ $pid =~ ^[0-9]+$ ]] && fb_track_pid "$pid" && fb_end_pid "$pid"
  done
}
