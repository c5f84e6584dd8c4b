#!/usr/bin/env bash
# Links in documents, followed in the real applications: a flat ODF text that
# the test writes, holding one link to "Q3 report, Zürich's #1 at 100%.txt"
# in a folder whose name holds a blank, written as docs/links.md teaches (each
# path element encoded twice), and a PDF that LibreOffice exports from it.
# One application per road by which a link leaves it:
#
#   Okular           KIO (KDE's service cache): the PDF is open before the
#                    handler is installed; a click then brings Okular's error
#                    dialog, and after folderbeacon --install (Okular still
#                    running) the next click must reach the file manager
#   LibreOffice      xdg-open: Ctrl+click on the link in the .fodt; then a
#                    second link made with Insert > Hyperlink (Ctrl+K) must
#                    be saved byte for byte, as the PDF export keeps the first
#   Evince           GLib: a click on the link in the PDF
#
# Each on an X server of the test's own (Xvfb, a fixed screen size), a private
# session bus, the recording file manager (filemanager_service.py) and the
# handler installed by --install in a throwaway HOME; each application starts
# once. The link fills the page in a large font, and the window is placed and
# sized by the test, so a click in its middle lands on the link whatever the
# screen. The recorded ShowItems must name the file exactly; the launcher
# runs a wrapper that records who started the handler (the road).
#
#   bash tests/integration/documents_test.sh build/folderbeacon
#
# Exit status: 0 passed, 1 failed, 2 broken set-up, 77 skipped (a tool is
# missing and CI is not set).
# shellcheck disable=SC2317  # predicates run through fb_wait_until
set -u
exec </dev/null

here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=tests/integration/lib.sh
source "$here/lib.sh"
# shellcheck source=tests/integration/desktop_lib.sh
source "$here/desktop_lib.sh"
fb_setup "${1:?usage: documents_test.sh PATH_TO_FOLDERBEACON}"
fbd_require_tools Xvfb xdotool dbus-daemon gdbus xdg-open xdg-mime gio update-desktop-database python3 \
  soffice evince okular
started=$SECONDS

fbd_desktop_env
unset KDE_SESSION_VERSION KDE_FULL_SESSION
export PATH=$FBD_SYSTEM_PATH
export TMPDIR=$FB_ROOT/tmp
# xdg-open, when it finds no handler, tries the browsers it knows; here that
# ends at once.
export BROWSER=false
mkdir -p "$TMPDIR" "$XDG_DATA_HOME/applications" || fb_die "cannot create $TMPDIR"
fb_start_x 1280x1024
# shellcheck disable=SC2119  # no service folder: nothing is activated
fb_start_bus
# shellcheck disable=SC2119  # no options: it answers every call
fb_start_file_manager
fb_link_limit_on
fb_log "desktop up: Xvfb on $DISPLAY ($((SECONDS - started)) s)"

folder="$HOME/Quarterly reports"
name="Q3 report, Zürich's #1 at 100%.txt"
{ mkdir -p "$folder" && : >"$folder/$name"; } || fb_die "cannot create $folder"
link=$(fb_link_url "$folder/$name")
# The file URI keeps "," as it is (a sub-delimiter needs no escape in a path).
uri=file://$(fb_percent_encode "$folder/$name")
# shown_with ID: the ShowItems that must arrive when the launcher was given
# the startup id ID (KIO gives one, GLib and xdg-open here none), which
# FolderBeacon hands on unless its time is 0.
shown_with() {
  local id=$1
  [[ $id == *_TIME0 ]] && id=""
  printf '{"method":"ShowItems","uris":["%s"],"startup":"%s"}' "${uri//%2C/,}" "$id"
}

# The document: an A4 page filled by the link, its text the file's name over
# and over in 36 pt.
docs=$FB_ROOT/docs
mkdir -p "$docs"
text=""
for _ in {1..20}; do text+="$name "; done
text=${text//&/&amp;}
text=${text//</&lt;}
cat >"$docs/links.fodt" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:page-layout style:name="page">
   <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="0.5cm"
    fo:margin-bottom="0.5cm" fo:margin-left="0.5cm" fo:margin-right="0.5cm"/>
  </style:page-layout>
  <style:style style:name="big" style:family="paragraph">
   <style:text-properties fo:font-size="36pt"/>
  </style:style>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="page"/>
 </office:master-styles>
 <office:body><office:text>
  <text:p text:style-name="big"><text:a xlink:type="simple" xlink:href="$link">$text</text:a></text:p>
 </office:text></office:body>
</office:document>
EOF

# LibreOffice's profile, made by the export, is the test's own.
profile=$FB_ROOT/lo-profile
timeout 120 soffice "-env:UserInstallation=file://$profile" --headless --convert-to pdf \
  --outdir "$docs" "$docs/links.fodt" >"$FB_LOG/soffice-convert.log" 2>&1
[ -s "$docs/links.pdf" ] || { cat "$FB_LOG/soffice-convert.log" >&2; fb_die "the PDF export failed"; }
# The export keeps the link byte for byte (LibreOffice writes the URI of a
# link annotation uncompressed).
grep -aqF "/URI($link)" "$docs/links.pdf" || fb_fail "the PDF does not hold the link $link"
fb_log "documents written ($((SECONDS - started)) s)"

# install: --install, then a wrapper in place of the executable that appends
# "GIO_LAUNCHED_DESKTOP_FILE|the command line of the process that started the
# launcher" to $starts, and the startup id it was given to $ids, before
# running the real program.
app=$FB_ROOT/app/folderbeacon
starts=$FB_LOG/handler-starts
ids=$FB_LOG/handler-ids
: >"$starts"
: >"$ids"
install() {
  { mkdir -p "$(dirname "$app")" && cp -- "$FB_EXE" "$app"; } || fb_die "cannot copy the executable"
  fbd_run "$app" --install
  fbd_expect_status "--install" 0 || fb_die "--install failed"
  mv -- "$app" "$app.real" || fb_die "cannot move the executable"
  # shellcheck disable=SC2016  # the wrapper expands these itself
  printf '#!/bin/sh\nprintf "%%s|%%s\\n" "${GIO_LAUNCHED_DESKTOP_FILE:-}" "$(tr "\\0" " " </proc/$PPID/cmdline)" >>%s\nprintf "%%s\\n" "${XDG_ACTIVATION_TOKEN:-${DESKTOP_STARTUP_ID:-}}" >>%s\nexec %s "$@"\n' \
    "$(printf '%q' "$starts")" "$(printf '%q' "$ids")" "$(printf '%q' "$app.real")" >"$app"
  chmod 755 "$app"
}

# The road of the last start of the handler: GLib, xdg-open, or the name of
# the process that ran the launcher itself (KIO does, inside the application).
road() {
  local line by parent
  line=$(tail -n 1 "$starts")
  by=${line%%|*}
  parent=${line#*|}
  if [ -n "$by" ]; then
    printf 'GLib\n'
  elif [[ $parent == *xdg-open* ]]; then
    printf 'xdg-open\n'
  else
    parent=${parent%% *}
    printf '%s\n' "${parent##*/}"
  fi
}

records() { wc -l <"$FB_FM_RECORD"; }
recorded() { [ "$(records)" -ge "$1" ]; }

window=""
# find_window NAME_REGEX: the newest visible window of that name, in window.
find_window() {
  local ids
  ids=$(timeout 5 xdotool search --onlyvisible --name "$1" 2>/dev/null) && [ -n "$ids" ] || return 1
  window=$(printf '%s\n' "$ids" | tail -n 1)
}

# place: the window at the top left corner, 1200 by 960 (there is no window
# manager to do it), then X and Y are its middle.
place() {
  local key value w=0 h=0
  timeout 5 xdotool windowmove "$window" 0 0 windowsize "$window" 1200 960 >>"$FB_LOG/xdotool.log" 2>&1
  while IFS='=' read -r key value; do
    case $key in X) X=$value ;; Y) Y=$value ;; WIDTH) w=$value ;; HEIGHT) h=$value ;; esac
  done < <(timeout 5 xdotool getwindowgeometry --shell "$window")
  X=$((X + w / 2))
  Y=$((Y + h / 2))
  [ "$w" -ge 1000 ] && [ "$h" -ge 800 ]
}

# click [MODIFIER]: the pointer moves to the window's middle (from elsewhere)
# and clicks, with MODIFIER held.
click() {
  local keys=()
  [ -n "${1:-}" ] && keys=(keydown "$1")
  timeout 10 xdotool mousemove --sync 1 1 mousemove --sync "$X" "$Y" >>"$FB_LOG/xdotool.log" 2>&1
  timeout 10 xdotool "${keys[@]}" click 1 ${1:+keyup "$1"} >>"$FB_LOG/xdotool.log" 2>&1
}

# follow WHAT N [MODIFIER]: clicks until the N-th ShowItems arrives (an
# application may draw the page before it takes clicks), three times at most;
# then checks it and the road. The clicks come at a person's pace
# (fb_pace_link): the limit on links is on, as a desktop user has it, and
# holds none of them back.
follow() {
  local what=$1 n=$2 try
  for try in 1 2 3; do
    fb_pace_link
    click "${3:-}"
    fb_wait_until 20 recorded "$n" && break
    fb_log "$what: no ShowItems after click $try"
  done
  if ! recorded "$n"; then
    fb_fail "$what: no ShowItems arrived"
    return 1
  fi
  fb_expect_eq "$what: ShowItems" "$(sed -n "${n}p" "$FB_FM_RECORD")" "$(shown_with "$(tail -n 1 "$ids")")" || return 1
  fb_log "ok $what, through $(road), startup id \"$(tail -n 1 "$ids")\" ($((SECONDS - started)) s)"
}

# start NAME NAME_REGEX CMD...: starts the application, waits for its window
# and places it.
start() {
  local what=$1 regex=$2
  shift 2
  "$@" >"$FB_LOG/$what.log" 2>&1 &
  app_pid=$!
  fb_track_pid "$app_pid"
  if ! fb_wait_until 120 find_window "$regex" || ! fb_wait_until 10 place; then
    tail -n 5 "$FB_LOG/$what.log" >&2
    fb_fail "$what: no window"
    return 1
  fi
  fb_log "$what: window shown ($((SECONDS - started)) s)"
}

error_closed() { ! find_window '^Error'; }

# Okular, the order a user meets: the document open, no handler yet.
if start okular 'links\.pdf' okular "$docs/links.pdf"; then
  # KIO finds no handler and says so in a dialog.
  for _ in 1 2 3; do
    click
    fb_wait_until 20 find_window '^Error' && break
  done
  if find_window '^Error'; then
    fb_log "okular before --install: a dialog \"$(timeout 5 xdotool getwindowname "$window")\""
    # Closed from the keyboard, as a user would; Okular takes no clicks while
    # it shows.
    timeout 5 xdotool windowfocus --sync "$window" key Escape >>"$FB_LOG/xdotool.log" 2>&1
    fb_wait_until 20 error_closed || fb_fail "okular before --install: the error dialog stayed open"
  else
    fb_fail "okular before --install: no error dialog after the click"
  fi
  fb_expect_eq "okular before --install: ShowItems calls" "$(records)" 0
  install
  follow "okular, installed while open" 1
  fb_expect_eq "okular: road" "$(road)" okular
  fb_end_pid "$app_pid"
fi
[ -x "$app" ] || install

# LibreOffice Writer: a link opens on Ctrl+click, and Insert > Hyperlink
# makes one. The profile that the export made is told not to show its tip of
# the day at the first start.
registry=$profile/user/registrymodifications.xcu
if [ -f "$registry" ]; then
  sed -i 's|</oor:items>|<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>\n&|' "$registry"
fi
# insert_hyperlink: a link made as a user makes one, in a paragraph of its
# own at the end: Insert > Hyperlink (Ctrl+K), the link typed into the URL
# field that has the focus, OK (Enter), then Ctrl+S; the saved document must
# hold both links byte for byte.
hrefs() { grep -o 'xlink:href="[^"]*"' "$docs/links.fodt"; }
saved() { [ "$(hrefs | wc -l)" -ge 2 ]; }
dialog_closed() { ! timeout 5 xdotool search --onlyvisible --name '^Hyperlink$' >/dev/null 2>&1; }
insert_hyperlink() {
  local writer=$window
  timeout 10 xdotool key ctrl+End Return ctrl+k >>"$FB_LOG/xdotool.log" 2>&1
  if ! fb_wait_until 20 find_window '^Hyperlink$'; then
    fb_fail "libreoffice: Ctrl+K showed no Hyperlink dialog"
    return 1
  fi
  {
    timeout 5 xdotool windowfocus --sync "$window"
    timeout 30 xdotool type --delay 20 "$link"
    timeout 5 xdotool key Return
  } >>"$FB_LOG/xdotool.log" 2>&1
  fb_wait_until 10 dialog_closed || fb_fail "libreoffice: the Hyperlink dialog stayed open"
  window=$writer
  timeout 5 xdotool key ctrl+s >>"$FB_LOG/xdotool.log" 2>&1
  fb_wait_until 20 saved
  fb_expect_eq "libreoffice: the links saved after Insert > Hyperlink" "$(hrefs)" \
    "$(printf 'xlink:href="%s"\n' "$link" "$link")" && fb_log "ok libreoffice, Insert > Hyperlink"
}

# LibreOffice listens on a pipe in /tmp (/tmp/OSL_PIPE_UID_..., whatever
# TMPDIR says) and removes it when it quits, not when a signal ends it.
# office_pipe: the pipe of the running LibreOffice (app_pid or a child of it),
# found from the sockets that it holds open; children PID: the children's pids.
children() {
  local stat fields
  for stat in /proc/[0-9]*/stat; do
    fields=$(cat "$stat" 2>/dev/null) || continue
    read -r _ fields _ <<<"${fields##*) }"
    [ "$fields" = "$1" ] && basename -- "$(dirname -- "$stat")"
  done
}
office_pipe() {
  local pid fd target inodes=" "
  for pid in "$app_pid" $(children "$app_pid"); do
    for fd in /proc/"$pid"/fd/*; do
      target=$(readlink "$fd" 2>/dev/null) || continue
      [[ $target =~ ^socket:\[([0-9]+)\]$ ]] && inodes+="${BASH_REMATCH[1]} "
    done
  done
  awk -v inodes="$inodes" '$8 ~ "^/tmp/OSL_PIPE_" && index(inodes, " " $7 " ") { print $8 }' /proc/net/unix
}
app_ended() { ! fb_pid_alive "$app_pid"; }
n=$(($(records) + 1))
if start libreoffice 'links\.fodt' soffice "-env:UserInstallation=file://$profile" --writer --norestore \
  --nologo "$docs/links.fodt"; then
  follow "libreoffice, Ctrl+click" "$n" ctrl
  fb_expect_eq "libreoffice: road" "$(road)" xdg-open
  pipe=$(office_pipe)
  [ -n "$pipe" ] || fb_log "libreoffice: no pipe found in /tmp"
  insert_hyperlink
  # Quit from the keyboard, so that LibreOffice removes its pipe.
  timeout 5 xdotool key --window "$window" ctrl+q >>"$FB_LOG/xdotool.log" 2>&1
  fb_wait_until 30 app_ended || fb_log "libreoffice did not quit on Ctrl+Q; ending it"
  fb_end_pid "$app_pid"
  if [ -n "$pipe" ] && [ -e "$pipe" ]; then
    fb_log "removing the pipe that libreoffice left: $pipe"
    rm -f -- "$pipe"
  fi
fi

# Evince: a link opens on a click.
n=$(($(records) + 1))
if start evince 'links\.pdf|Q3 report' evince "$docs/links.pdf"; then
  follow "evince, click" "$n"
  fb_expect_eq "evince: road" "$(road)" GLib
  fb_end_pid "$app_pid"
fi

fb_log "$((SECONDS - started)) s"
fb_finish
