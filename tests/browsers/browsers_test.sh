#!/usr/bin/env bash
# Links clicked in real browsers, end to end: Chromium and Firefox ESR, each
# headful on an X server (Xvfb) with a fresh profile, a private session bus,
# the recording file manager (filemanager_service.py) and the handler
# installed by --install in a throwaway HOME. A page served on 127.0.0.1
# holds three links to "Q3 report, Zürich.txt" in a folder whose name holds a
# blank: encoded twice (%25XX), encoded once (the <a> element that
# folderbeacon-link --html makes), and with the scheme written
# "FolderBeacon:". Each link is clicked with the pointer and the recorded
# ShowItems must name the file exactly.
#
# First, from the page's http://localhost origin, every click brings the
# browser's "open this application?" prompt, which is answered from the
# keyboard as a user would (a screenshot of the first is kept). Then, as root,
# the managed policy AutoLaunchProtocolsFromOrigins allows the page's
# http://127.0.0.1 origin, and the links are clicked again, twice each,
# without a prompt; these clicks print their timing. Every click waits until
# the page is shown, and the clicks come at a person's pace, since the
# program's limit on links is on, as a desktop user has it: five at once,
# then one a second. The policy files are system files
# (/etc/chromium/policies/managed/, the Firefox ESR distribution folder):
# written only as root, never over an existing file, and removed when the
# browser ends and on any exit (failure, SIGTERM).
#
#   bash tests/browsers/browsers_test.sh build/folderbeacon
#
# FOLDERBEACON_BROWSERS: the browsers to test (default "chromium firefox-esr").
# FOLDERBEACON_SCREENSHOT_DIR: keeps prompt-BROWSER.png there.
# Exit status: 0 passed, 1 failed, 2 broken set-up, 77 skipped (a tool is
# missing and CI is not set).
# shellcheck disable=SC2317  # predicates run through fb_wait_until
set -u
exec </dev/null

here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=tests/integration/lib.sh
source "$here/../integration/lib.sh"
# shellcheck source=tests/integration/desktop_lib.sh
source "$here/../integration/desktop_lib.sh"
# shellcheck source=tests/browsers/browser_lib.sh
source "$here/browser_lib.sh"
fb_setup "${1:?usage: browsers_test.sh PATH_TO_FOLDERBEACON}"

browsers=${FOLDERBEACON_BROWSERS:-chromium firefox-esr}
shots=${FOLDERBEACON_SCREENSHOT_DIR:-$FB_ROOT/screenshots}
shots=$(realpath -m -- "$shots")
# shellcheck disable=SC2086  # a list of names
fbd_require_tools Xvfb xdotool dbus-daemon gdbus xdg-open xdg-mime gio update-desktop-database python3 \
  $browsers
fbb_import >/dev/null || fbd_require_tools import
started=$SECONDS

# System-wide policy files this script wrote, and folders it created for
# them; removed on every exit, before lib.sh's own clean-up.
policy_files=()
policy_dirs=()
remove_policies() {
  local i
  for i in "${policy_files[@]}"; do rm -f -- "$i"; done
  for ((i = ${#policy_dirs[@]} - 1; i >= 0; i--)); do rmdir -- "${policy_dirs[i]}" 2>/dev/null; done
  policy_files=()
  policy_dirs=()
}
fbb_status=0
trap 'fbb_status=$?; remove_policies; (exit $fbb_status); fb_cleanup' EXIT

fbd_desktop_env
export PATH=$FBD_SYSTEM_PATH
export BROWSER=false
fb_start_x
fb_start_bus
fb_start_file_manager --times "$FB_LOG/showitems.times"
# The clicks below are a person's: the limit on links shown in a short time
# counts them, and must hold none back.
fb_link_limit_on
fbb_install_timed "$FB_ROOT/Folder Beacon"

folder="$HOME/Shared reports"
name="Q3 report, Zürich.txt"
mkdir -p "$folder" && : >"$folder/$name" && : >"$folder/Q2 report.txt" || fb_die "cannot create $folder"
# The file URI keeps "," as it is (a sub-delimiter needs no escape in a path).
uri=file://$(fb_percent_encode "$folder/$name")
want=$(printf '{"method":"ShowItems","uris":["%s"],"startup":""}' "${uri//%2C/,}")
twice=$(fb_link_url "$folder/$name")
# The once-encoded link is the one folderbeacon-link makes, as its --html
# output stands in the page.
link_exe=$(dirname "$FB_EXE")/folderbeacon-link
html=$("$link_exe" --html "$folder/$name") || fb_die "folderbeacon-link --html failed"
[[ $html == '<a href="folderbeacon:'*'">'*'</a>' ]] || fb_die "folderbeacon-link --html printed $html"
once=${html#<a href=\"}
once=${once%%\"*}
links=("$twice" "$once" "FolderBeacon:${twice#folderbeacon:}")
forms=(twice once mixed-case)
elements=("<a href=\"$twice\">twice</a>" "$html" "<a href=\"${links[2]}\">mixed-case</a>")

# The page: a heading to click for focus, then the three links as bands that
# fill the rest of the view. Its title tells where the view lies in the
# window: "FB HOST TOP HEIGHT".
www=$FB_ROOT/www
mkdir -p "$www"
{
  cat <<'EOF'
<!doctype html>
<html><head><meta charset="utf-8"><title>FolderBeacon links</title>
<style>
html, body { margin: 0; height: 100%; background: #fff; font: 24px sans-serif; }
#top { height: 16vh; box-sizing: border-box; padding: 8px; }
a { display: block; height: 28vh; box-sizing: border-box; padding: 8px; border-top: 1px solid #ccc; }
</style>
<script>
function report() { document.title = "FB " + location.host + " " + (outerHeight - innerHeight) + " " + innerHeight; }
addEventListener("load", report);
addEventListener("resize", report);
// Chromium may give a window's outer height before its inner one is final
// (the difference comes out negative) and send no resize after: the title
// is written again every quarter of a second, and so comes right.
setInterval(report, 250);
</script></head>
<body><div id="top">Q3 report, Zürich.txt</div>
EOF
  printf '%s\n' "${elements[@]}"
  printf '</body></html>\n'
} >"$www/links.html"

port_file=$FB_ROOT/http.port
python3 - "$www" "$port_file" >"$FB_LOG/http.log" 2>&1 <<'EOF' &
import functools, http.server, os, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=sys.argv[1]))
with open(sys.argv[2] + ".new", "w") as f:
    f.write(f"{server.server_port}\n")
os.rename(sys.argv[2] + ".new", sys.argv[2])
server.serve_forever()
EOF
fb_track_pid $!
fb_wait_for_file "$port_file" || fb_die "the web server did not start"
port=$(cat "$port_file")
prompt_origin=http://localhost:$port
policy_origin=http://127.0.0.1:$port
fb_log "desktop up: Xvfb on $DISPLAY, page on port $port ($((SECONDS - started)) s)"

if [ "$(id -u)" = 0 ]; then
  can_write_policies=1
else
  can_write_policies=0
  fb_log "SKIP the policy part: writing the browsers' system policy files needs root"
fi

# write_policy FILE TEXT: writes a policy file that did not exist, creating
# its folders; status 1 (and nothing written) when FILE exists.
write_policy() {
  local file=$1 dir missing=()
  if [ -e "$file" ] || [ -L "$file" ]; then
    fb_log "SKIP the policy part: $file exists and is not this test's to change"
    return 1
  fi
  dir=$(dirname -- "$file")
  while [ ! -d "$dir" ]; do
    missing=("$dir" "${missing[@]}")
    dir=$(dirname -- "$dir")
  done
  for dir in "${missing[@]}"; do
    mkdir -- "$dir" || fb_die "cannot create $dir"
    policy_dirs+=("$dir")
  done
  policy_files+=("$file")
  printf '%s\n' "$2" >"$file" || fb_die "cannot write $file"
  fb_log "policy $file"
}

policy_rule='[{"protocol":"folderbeacon","allowed_origins":["'$policy_origin'"]}]'

# Geometry of the page in the browser window: X, Y, TOP (view offset) and
# VIEW (view height), from the window's position and the page's title.
page_window=""
page_ready() {
  local title key value
  page_window=$(fbb_window "^FB $1 [0-9]+ [0-9]+") || return 1
  title=$(timeout 5 xdotool getwindowname "$page_window" 2>/dev/null) || return 1
  read -r _ _ TOP VIEW _ <<<"$title"
  while IFS='=' read -r key value; do
    case $key in X) X=$value ;; Y) Y=$value ;; esac
  done < <(timeout 5 xdotool getwindowgeometry --shell "$page_window")
  [[ $TOP =~ ^[0-9]+$ && $VIEW =~ ^[0-9]+$ ]]
}

# point FRACTION: the y of that fraction of the view's height.
point() { awk -v y="$Y" -v t="$TOP" -v h="$VIEW" -v f="$1" 'BEGIN { printf "%d", y + t + h * f }'; }

# click X Y: the pointer moves there (from elsewhere: a move to where it
# already is never ends with --sync) and clicks; clicked_at is the time of
# the click.
click() {
  timeout 10 xdotool mousemove --sync 1 1 >>"$FB_LOG/xdotool.log" 2>&1
  timeout 10 xdotool mousemove --sync "$1" "$2" >>"$FB_LOG/xdotool.log" 2>&1
  clicked_at=$(date +%s.%N)
  timeout 10 xdotool click 1 >>"$FB_LOG/xdotool.log" 2>&1
}

# A prompt greys the page: the corner of the last band is white without one.
prompt_shown() { [ "$(fbb_pixel "$((X + 900))" "$(point 0.97)")" != "#FFFFFF" ]; }
no_prompt_shown() { ! prompt_shown; }
records() { wc -l <"$FB_FM_RECORD"; }
recorded() { [ "$(records)" -ge "$1" ]; }
starts() { wc -l <"$FBB_STARTS"; }
# reached N: the click started the handler (its N-th start) or brought a prompt.
reached() { [ "$(starts)" -ge "$1" ] || prompt_shown; }

# follow HOST FRACTION: clicks the link at that fraction of the view's height
# once the page from HOST is shown, at a person's pace: the limit on links is
# on, and holds back no link a person follows (fb_pace_link). A click that
# within 10 s neither started the handler nor brought a prompt went nowhere
# and is made once more; one that started the handler is never repeated, so a
# link held back shows as the failure it is. Status 1 when the page is not
# shown.
follow() {
  local host=$1 fraction=$2 n try
  n=$(($(starts) + 1))
  for try in 1 2; do
    fb_wait_until 20 page_ready "$host" || return 1
    fb_pace_link
    click "$((X + 600))" "$(point "$fraction")"
    fb_wait_until 10 reached "$n" && return 0
    [ "$try" = 2 ] || fb_log "the click on the link at $fraction of the view reached nothing; once more"
  done
  return 0
}

# shown N: the N-th ShowItems, its startup id "" where it is the id of the
# click with its time (Firefox gives one for an entry that asks for startup
# notification, Chromium through xdg-open none).
shown() { sed -n "$1p" "$FB_FM_RECORD" | sed -E 's/"startup":"[[:print:]]+_TIME[1-9][0-9]*"\}$/"startup":""}/'; }
# expect_show_items WHAT N: the record has its N-th line, the expected one.
expect_show_items() {
  if ! fb_wait_until 30 recorded "$2"; then
    fb_fail "$1: no ShowItems arrived"
    return 1
  fi
  fb_expect_eq "$1: ShowItems" "$(shown "$2")" "$want"
}

milliseconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%d", (b - a) * 1000 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

start_browser() {
  local browser=$1 url=$2 profile=$FB_ROOT/profile-$1
  mkdir -p "$profile"
  case $browser in
    chromium)
      # Root needs --no-sandbox; the rest keeps the browser off the network.
      chromium --no-sandbox --user-data-dir="$profile" --no-first-run --no-default-browser-check \
        --disable-background-networking --disable-component-update --disable-sync \
        --disable-default-apps --disable-features=Translate,MediaRouter,OptimizationHints \
        --password-store=basic --window-position=0,0 --window-size=1000,700 "$url" \
        >"$FB_LOG/$browser.log" 2>&1 &
      ;;
    firefox-esr)
      cat >"$profile/user.js" <<'EOF'
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("startup.homepage_welcome_url", "");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("browser.search.update", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("browser.safebrowsing.downloads.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("services.settings.server", "http://127.0.0.1:9/");
user_pref("browser.region.network.url", "");
EOF
      firefox-esr --no-remote --profile "$profile" --width 1000 --height 700 "$url" \
        >"$FB_LOG/$browser.log" 2>&1 &
      ;;
  esac
  browser_pid=$!
  fb_track_pid "$browser_pid"
}

# answer_prompt BROWSER: the keys a user presses to open the link; the focus
# starts on Cancel (Chromium) or on "Choose a different application."
# (Firefox, whose buttons also wait a moment before they take input).
# Both browsers ignore input to a prompt for a moment after showing it (so
# that a click meant for the page cannot answer it): Chromium for about half
# a second, Firefox for about one.
answer_prompt() {
  case $1 in
    chromium) sleep 1 && timeout 10 xdotool key Tab Return ;;
    firefox-esr) sleep 1.5 && timeout 10 xdotool key Tab Tab Tab Return ;;
  esac >>"$FB_LOG/xdotool.log" 2>&1
}

# answer_until_shown BROWSER N: answers the prompt until the N-th ShowItems
# arrives or three answers went unheard (a loaded machine can show the prompt
# before it takes keys).
answer_until_shown() {
  local try
  for try in 1 2 3; do
    answer_prompt "$1"
    fb_wait_until 10 recorded "$2" && return 0
    prompt_shown || return 0
    fb_log "$1: the prompt did not take the answer; again"
  done
}

declare -A click_ms=() handler_ms=()

test_browser() {
  local browser=$1 with_policy=0 i n form round b_started=$SECONDS start by try
  if [ "$can_write_policies" = 1 ]; then
    case $browser in
      chromium)
        write_policy /etc/chromium/policies/managed/folderbeacon-test.json \
          "{\"AutoLaunchProtocolsFromOrigins\":$policy_rule}" && with_policy=1
        ;;
      firefox-esr)
        write_policy /usr/lib/firefox-esr/distribution/policies.json \
          "{\"policies\":{\"AutoLaunchProtocolsFromOrigins\":$policy_rule}}" && with_policy=1
        ;;
    esac
  fi
  start_browser "$browser" "$prompt_origin/links.html"
  if ! fb_wait_until 120 page_ready "localhost:$port"; then
    fb_fail "$browser: the page did not load"
    tail -n 5 "$FB_LOG/$browser.log" >&2
    return
  fi
  fb_log "$browser: page shown after $((SECONDS - b_started)) s"
  click "$((X + 600))" "$(point 0.08)"  # focus

  # No policy for this origin: a prompt, answered from the keyboard.
  for i in 0 1 2; do
    form=${forms[i]}
    n=$(($(records) + 1))
    if ! follow "localhost:$port" "0.$((30 + 28 * i))"; then
      fb_fail "$browser, $form: the page is not shown"
      continue
    fi
    if ! fb_wait_until 20 prompt_shown; then
      fb_fail "$browser, $form: no prompt after the click"
      continue
    fi
    if [ "$i" = 0 ]; then
      fbb_screenshot "$shots/prompt-$browser.png" "1000x400+$X+$Y" || fb_fail "$browser: no screenshot"
    fi
    answer_until_shown "$browser" "$n"
    expect_show_items "$browser, $form, prompt answered" "$n" && fb_log "ok $browser, $form: prompt answered"
    fb_wait_until 10 no_prompt_shown || fb_fail "$browser: the prompt stayed"
  done
  start=$(tail -n 1 "$FBB_STARTS")
  by=${start#* }
  if [ -n "$by" ]; then
    fb_log "$browser started the handler through GLib (GIO_LAUNCHED_DESKTOP_FILE=$by)"
  else
    fb_log "$browser started the handler without GLib (through xdg-open)"
  fi

  # The policy allows the other origin: no prompt, and the clicks are timed.
  if [ "$with_policy" = 1 ]; then
    # The address typed as a user does; keys that went nowhere (the address
    # bar not yet focused) are typed once more.
    for try in 1 2; do
      page_ready "localhost:$port" && timeout 10 xdotool windowfocus --sync "$page_window" >>"$FB_LOG/xdotool.log" 2>&1
      timeout 10 xdotool key ctrl+l >>"$FB_LOG/xdotool.log" 2>&1
      timeout 10 xdotool type --delay 20 "$policy_origin/links.html" >>"$FB_LOG/xdotool.log" 2>&1
      timeout 10 xdotool key Return >>"$FB_LOG/xdotool.log" 2>&1
      fb_wait_until 15 fbb_window "^FB 127\.0\.0\.1:$port " >/dev/null && break
      [ "$try" = 2 ] || fb_log "$browser: the page from $policy_origin did not load; the address once more"
    done
    if ! fb_wait_until 30 page_ready "127.0.0.1:$port"; then
      fb_fail "$browser: the page from $policy_origin did not load"
    else
      click "$((X + 600))" "$(point 0.08)"
      for round in 1 2; do
        for i in 0 1 2; do
          form=${forms[i]}
          n=$(($(records) + 1))
          if ! follow "127.0.0.1:$port" "0.$((30 + 28 * i))"; then
            fb_fail "$browser, $form: the page from $policy_origin is not shown"
            continue
          fi
          if ! fb_wait_until 30 recorded "$n"; then
            if prompt_shown; then
              fb_fail "$browser, $form: a prompt despite the policy"
              timeout 10 xdotool key Escape >>"$FB_LOG/xdotool.log" 2>&1
            else
              fb_fail "$browser, $form: no ShowItems after the click"
            fi
            continue
          fi
          fb_expect_eq "$browser, $form, policy: ShowItems" "$(shown "$n")" "$want" || continue
          start=$(tail -n 1 "$FBB_STARTS")
          local arrived ms hms
          arrived=$(sed -n "${n}p" "$FB_LOG/showitems.times")
          ms=$(milliseconds "$clicked_at" "$arrived")
          hms=$(milliseconds "${start%% *}" "$arrived")
          click_ms[$browser]+="$ms "
          handler_ms[$browser]+="$hms "
          fb_log "ok $browser, $form, round $round: no prompt; click to ShowItems $ms ms, handler start to ShowItems $hms ms"
        done
      done
    fi
  fi
  fb_end_pid "$browser_pid"
  remove_policies
  fb_log "$browser done in $((SECONDS - b_started)) s"
}

for b in $browsers; do test_browser "$b"; done

# A page that floods on load: allowed by the policy, its script starts the
# handler 50 times without a click (Firefox ESR launches every one; Chromium
# only one per user gesture). FolderBeacon's own limit must cut it off: a
# bucket's worth (five, and one more a second) reaches ShowItems.
test_flood() {
  local browser=firefox-esr runs=50 starts0 shows0 starts shown span
  write_policy /usr/lib/firefox-esr/distribution/policies.json \
    "{\"policies\":{\"AutoLaunchProtocolsFromOrigins\":$policy_rule}}" || return
  cat >"$www/flood.html" <<EOF
<!doctype html>
<html><head><meta charset="utf-8"><title>FB flood</title>
<script>
addEventListener("load", function () {
  for (let i = 0; i < $runs; i++) location.href = "$twice";
});
</script></head><body>A page that opens links by itself.</body></html>
EOF
  # A fresh profile and a fresh limit: nothing the clicks above left counts.
  rm -rf -- "$FB_ROOT/profile-$browser"
  fb_link_limit_on
  starts0=$(wc -l <"$FBB_STARTS")
  shows0=$(records)
  start_browser "$browser" "$policy_origin/flood.html"
  _flood_started() { [ "$(($(wc -l <"$FBB_STARTS") - starts0))" -ge "$runs" ]; }
  _flood_handled() { ! pgrep -f -- "$FBB_APP.real" >/dev/null; }
  fb_wait_until 120 _flood_started ||
    fb_fail "$browser flood: $(($(wc -l <"$FBB_STARTS") - starts0)) of $runs runs started"
  fb_wait_until 30 _flood_handled || fb_fail "$browser flood: handler runs still going"
  starts=$(($(wc -l <"$FBB_STARTS") - starts0))
  shown=$(($(records) - shows0))
  # The seconds from the first start to the last, rounded up.
  span=$(tail -n "$starts" "$FBB_STARTS" |
    awk 'NR == 1 { a = $1 } { b = $1 } END { s = b - a; printf "%d", (s == int(s)) ? s : int(s) + 1 }')
  fb_log "$browser flood: $starts handler runs within ${span}s (rounded up), $shown reached ShowItems"
  [ "$shown" -ge 1 ] || fb_fail "$browser flood: no link shown at all"
  [ "$shown" -le $((5 + span)) ] || fb_fail "$browser flood: $shown shown; at most $((5 + span)) may be"
  fb_end_pid "$browser_pid"
  remove_policies
}
if [ "$can_write_policies" = 1 ] && [[ " $browsers " == *" firefox-esr "* ]]; then test_flood; fi

for b in $browsers; do
  [ -n "${click_ms[$b]:-}" ] || continue
  fb_log "timing $b: median click to ShowItems $(tr ' ' '\n' <<<"${click_ms[$b]}" | grep . | median) ms," \
    "median handler start to ShowItems $(tr ' ' '\n' <<<"${handler_ms[$b]}" | grep . | median) ms" \
    "($(wc -w <<<"${click_ms[$b]}") clicks)"
done
fb_log "$((SECONDS - started)) s"
fb_finish
