# Helpers for the tests that follow links through real browsers and through
# xdg-desktop-portal. Source it after lib.sh and desktop_lib.sh, after
# fb_setup:
#
#   fbb_install_timed DIR           copy FB_EXE to DIR, --install it, then put
#                                   a wrapper in its place that appends
#                                   "TIME GIO_LAUNCHED_DESKTOP_FILE" to
#                                   FBB_STARTS before running it; sets FBB_APP
#   fbb_window NAME_REGEX           id of the newest window whose name matches
#   fbb_screenshot FILE [GEOMETRY]  the screen (or WxH+X+Y of it) as PNG
#   fbb_pixel X Y                   the colour at X,Y as "#RRGGBB"
#
# The installed handler is exactly what --install leaves; only the file the
# launcher runs is a wrapper, so that the test learns when and how the
# desktop started the handler.

fbb_install_timed() {
  local dir=$1 real
  mkdir -p -- "$dir" && cp -- "$FB_EXE" "$dir/folderbeacon" || fb_die "cannot copy the executable to $dir"
  FBB_APP=$dir/folderbeacon
  fbd_run "$FBB_APP" --install
  fbd_expect_status "--install" 0 || fb_die "--install failed"
  real=$dir/folderbeacon.real
  mv -- "$FBB_APP" "$real" || fb_die "cannot move the executable"
  FBB_STARTS=$FB_LOG/handler-starts
  : >"$FBB_STARTS"
  # shellcheck disable=SC2016  # the wrapper expands these itself
  printf '#!/bin/sh\nprintf "%%s %%s\\n" "$(date +%%s.%%N)" "${GIO_LAUNCHED_DESKTOP_FILE:-}" >>%s\nexec %s "$@"\n' \
    "$(printf '%q' "$FBB_STARTS")" "$(printf '%q' "$real")" >"$FBB_APP"
  chmod 755 "$FBB_APP"
}

fbb_window() {
  local ids
  ids=$(timeout 5 xdotool search --name "$1" 2>/dev/null) && [ -n "$ids" ] || return 1
  printf '%s\n' "$ids" | tail -n 1
}

fbb_import() {
  command -v import || command -v import-im6.q16
}

fbb_screenshot() {
  local import_cmd crop=()
  import_cmd=$(fbb_import) || return 1
  [ -n "${2:-}" ] && crop=(-crop "$2" +repage)
  mkdir -p -- "$(dirname -- "$1")" &&
    timeout 30 "$import_cmd" -window root "${crop[@]}" -strip "png:$1" 2>>"$FB_LOG/import.log"
}

fbb_pixel() {
  local import_cmd out
  import_cmd=$(fbb_import) || return 1
  out=$(timeout 10 "$import_cmd" -window root -crop "1x1+$1+$2" +repage txt:- 2>/dev/null) || return 1
  grep -o '#[0-9A-Fa-f]\{6\}' <<<"$out" | head -n 1
}
