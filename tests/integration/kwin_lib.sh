# shellcheck shell=bash
# Helpers for the tests that run KWin, KDE Plasma's compositor, headless and
# without XWayland, as the desktop user. Source it after lib.sh,
# desktop_lib.sh and session_lib.sh:
#
#   fbk_require_tools              KWin, spectacle and the test client (exit
#                                  77, or 1 when CI is set)
#   export WAYLAND_DISPLAY=NAME    before fbs_start_bus, so that what the bus
#                                  starts finds KWin
#   fbk_start                      kwin_wayland on that socket, 1280x1024;
#                                  needs fbs_become_user and the session bus;
#                                  pid in FBK_PID
#   fbk_keys KEY...                press keys (kwin_client keys: Return,
#                                  ctrl+c, shift+F10, ...)
#   fbk_click X Y                  a click of the left button at X,Y
#   fbk_active                     "CLASS PID CAPTION" of the active window, ""
#                                  for none
#   fbk_active_is CLASS            the active window is of CLASS (its resource
#                                  class: a Wayland app_id)
#   fbk_caption_seen TEXT          a window had a caption that holds TEXT
#   fbk_active_caption             the caption of the active window, ""
#                                  for none
#   fbk_events                     the number of window events so far
#   fbk_attention_since N CLASS    a window of CLASS asked for attention after
#                                  window event N
#   fbk_pids_of CLASS              the pids of CLASS's windows, one a line
#   fbk_activate CLASS             make a window of CLASS the active one, as a
#                                  click on it would
#   fbk_feedback_start             record KWin's launch feedback in FBK_FEEDBACK
#                                  (kwin_client feedback)
#   fbk_screenshot FILE            the whole screen as PNG (spectacle)
#
# The client is built with the tests (FB_KWIN_CLIENT, which ctest sets); a
# copy goes under FB_ROOT, where the desktop user may run it.
# /usr/bin/kwin_wayland carries a file capability (cap_sys_resource) that a
# container's bounding set may lack, and exec then fails even for root: a plain
# copy runs anywhere. KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 lets the test client
# use the protocols KWin keeps for Plasma's own programs (fake input, the task
# bar's launch feedback), and KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 lets
# spectacle take screenshots. A KWin script, loaded through
# org.kde.kwin.Scripting, writes a line to KWin's log for each window event:
# "FB-WINDOW added|caption|active|attention CLASS PID CAPTION".

fbk_require_tools() {
  fbd_require_tools kwin_wayland spectacle dbus-daemon gdbus timeout
  if [ -z "${FB_KWIN_CLIENT:-}" ] || [ ! -x "$FB_KWIN_CLIENT" ]; then
    echo "missing: the test client kwin_client (FB_KWIN_CLIENT; built when libwayland-dev," \
      "libwayland-bin and plasma-wayland-protocols are installed)" >&2
    [ -n "${CI:-}" ] && exit 1
    echo "SKIP" >&2
    exit 77
  fi
}

fbk_start() {
  local dir=$FB_ROOT/kwin
  [ -n "${WAYLAND_DISPLAY:-}" ] || fb_die "fbk_start: WAYLAND_DISPLAY names no socket"
  mkdir -p "$dir" && cp -- "$(PATH=$FBD_SYSTEM_PATH command -v kwin_wayland)" "$dir/kwin_wayland" &&
    cp -- "$FB_KWIN_CLIENT" "$dir/kwin_client" && chmod -R a+rX "$dir" || fb_die "cannot copy KWin to $dir"
  FBK_DIR=$dir
  FBK_LOG=$FB_LOG/kwin.log
  fbs_start kwin env KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
    QT_LOGGING_RULES='kwin_scripting.debug=true' \
    "$dir/kwin_wayland" --virtual --no-lockscreen --no-global-shortcuts --no-kactivities \
    --socket "$WAYLAND_DISPLAY" --width 1280 --height 1024
  FBK_PID=$FBS_PID
  _fbk_up() {
    fb_pid_alive "$FBK_PID" || return 0
    # KWin takes its bus name before it serves its scripting interface.
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] &&
      fbs_as_user timeout 10 gdbus introspect --session --dest org.kde.KWin --object-path /Scripting 2>/dev/null |
      grep -q loadScript
  }
  fb_wait_until 60 _fbk_up && fb_pid_alive "$FBK_PID" || fb_die "KWin did not start: $(tail -n 5 "$FBK_LOG")"
  _fbk_run_script windows "$(_fbk_window_script)" || fb_die "KWin did not run the window script"
}

# _fbk_call PATH METHOD ARG...: a method of KWin's on the session bus.
_fbk_call() {
  fbs_as_user timeout 10 gdbus call --session --dest org.kde.KWin --object-path "$1" --method "${@:2}" \
    2>>"$FB_LOG/kwin-calls.log"
}

# _fbk_run_script NAME TEXT: loads TEXT as the KWin script NAME and runs it.
_fbk_run_script() {
  local file=$FBK_DIR/$1.js
  printf '%s\n' "$2" >"$file" && chmod 644 "$file" || return 1
  _fbk_call /Scripting org.kde.kwin.Scripting.loadScript "$file" "folderbeacon-$1" >/dev/null &&
    _fbk_call /Scripting org.kde.kwin.Scripting.start >/dev/null
}

_fbk_unload_script() { _fbk_call /Scripting org.kde.kwin.Scripting.unloadScript "folderbeacon-$1" >/dev/null; }

_fbk_window_script() {
  cat <<'EOF'
function report(what, window) {
  print("FB-WINDOW " + what + " " + String(window.resourceClass) + " " + window.pid + " " + window.caption);
}
function watch(window) {
  report("added", window);
  window.captionChanged.connect(function () { report("caption", window); });
  window.demandsAttentionChanged.connect(function () {
    if (window.demandsAttention) report("attention", window);
  });
}
workspace.clientList().forEach(watch);
workspace.clientAdded.connect(watch);
workspace.clientActivated.connect(function (window) {
  if (window) report("active", window); else print("FB-WINDOW active none 0 ");
});
EOF
}

fbk_keys() { fbs_as_user timeout 20 "$FBK_DIR/kwin_client" keys "$@" >>"$FB_LOG/kwin-keys.log" 2>&1; }

fbk_click() { fbs_as_user timeout 20 "$FBK_DIR/kwin_client" click "$1" "$2" >>"$FB_LOG/kwin-keys.log" 2>&1; }

_fbk_window_events() { sed -n 's/.*FB-WINDOW //p' "$FBK_LOG" 2>/dev/null; }

fbk_events() { _fbk_window_events | wc -l; }

fbk_active() { _fbk_window_events | sed -n 's/^active //p' | tail -n 1 | sed 's/^none 0 $//'; }

fbk_active_is() { [ "$(fbk_active | cut -d ' ' -f 1)" = "$1" ]; }

fbk_caption_seen() { _fbk_window_events | grep -qF " $1"; }

# The caption the active window has now: the events after it became active
# carry its later captions.
fbk_active_caption() {
  _fbk_window_events | awk '$1 == "active" { c = $2; p = $3 } $2 == c && $3 == p { t = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ ?/, "", t) } END { print t }'
}

fbk_attention_since() { _fbk_window_events | tail -n +"$(($1 + 1))" | grep -q "^attention $2 "; }

fbk_pids_of() { _fbk_window_events | awk -v c="$1" '$2 == c { print $3 }' | sort -u; }

fbk_activate() {
  local class=${1//[^A-Za-z0-9._-]/}
  _fbk_run_script activate "workspace.clientList().forEach(function (w) {
  if (String(w.resourceClass) == '$class') workspace.activeClient = w;
});"
  _fbk_unload_script activate
}

fbk_feedback_start() {
  FBK_FEEDBACK=$FB_LOG/kwin-feedback.log
  fbs_start kwin-feedback "$FBK_DIR/kwin_client" feedback
  _fbk_feedback_ready() { grep -q ' ready$' "$FBK_FEEDBACK" || ! fb_pid_alive "$FBS_PID"; }
  fb_wait_until 10 _fbk_feedback_ready && grep -q ' ready$' "$FBK_FEEDBACK" ||
    fb_die "no launch feedback from KWin: $(cat "$FBK_FEEDBACK")"
}

# spectacle runs as the desktop user, who writes into its own HOME.
fbk_screenshot() {
  local tmp=$HOME/.screenshot.png
  fbs_as_user timeout 30 spectacle -b -n -o "$tmp" >>"$FB_LOG/spectacle.log" 2>&1 && [ -s "$tmp" ] &&
    mkdir -p -- "$(dirname "$1")" && mv -f -- "$tmp" "$1"
}
