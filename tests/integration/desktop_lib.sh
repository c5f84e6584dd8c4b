# Helpers for the tests that install, inspect and remove the handler with the
# real desktop tools. Source it after lib.sh and call fb_setup first:
#
#   source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#   source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
#   fb_setup "$1"
#   fbd_require_tools xdg-mime gio       # skip (77) unless CI when one is missing
#   fbd_desktop_env                      # no desktop of the caller's
#   exe=$(fbd_copy_exe "dir name")       # a copy of FB_EXE under FB_ROOT
#   fbd_use_home "$FB_ROOT/other home"   # HOME and XDG dirs for what follows
#   fbd_run "$exe" --install             # like fb_run, with the system PATH
#
# Unlike fb_run, fbd_run gives the program the system's PATH: xdg-mime and
# xdg-open are shell scripts that need sed, grep and the like, and the point
# of these tests is that the program finds the real tools where a desktop
# session would.
#
# Functions:
#   fbd_require_tools NAME...    exit 77 (1 when CI is set) if one is missing
#   fbd_desktop_env              fixed locale, no display, no GVfs (the data
#                                and config dirs are fb_setup's)
#   fbd_copy_exe DIRNAME         copy FB_EXE to FB_ROOT/DIRNAME/folderbeacon
#   fbd_use_home DIR             HOME=DIR, XDG_CONFIG_HOME and XDG_DATA_HOME in it
#   fbd_run CMD ARG...           bounded run with the system PATH; FB_STATUS,
#                                FB_STDOUT, FB_STDERR as fb_run
#   fbd_require_unprivileged     fbd_require_tools for fbd_run_unprivileged
#   fbd_hand_over DIR            when root: DIR and below belong to nobody
#   fbd_take_back DIR            when root: DIR and below belong to root again
#   fbd_run_unprivileged CMD ARG...
#                                fbd_run where file modes apply: as user nobody
#                                when root (root ignores modes), else as the
#                                caller, who is not root
#   fbd_helper NAME              a copy of NAME, a helper script beside this
#                                library, that every user can read (for the
#                                dropped user); prints its path
#   fbd_portal BACKEND SERVICE_DIR
#                                xdg-desktop-portal with the backend BACKEND
#                                (gtk, gnome, kde: the name of its .portal
#                                file) and no other, whatever backends the
#                                machine has (see below); SERVICE_DIR gets
#                                the D-Bus service files for the bus
#   fbd_portal_gtk SERVICE_DIR   fbd_portal gtk SERVICE_DIR
#   fbd_wait_for_lines FILE N    bounded wait until FILE has N lines or more
#   fbd_launcher_text EXE        the launcher script Install writes for EXE
#   fbd_snapshot DIR             every item below DIR (but the runtime folder
#                                .xdg-runtime) with type, mode and checksum,
#                                one a line, sorted
#   fbd_expect_status WHAT WANT  compare FB_STATUS, showing stderr on mismatch
#   fbd_expect_output FILE TEXT  FILE holds exactly TEXT

FBD_SYSTEM_PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

fbd_require_tools() {
  local missing=() tool
  for tool in "$@"; do
    PATH=$FBD_SYSTEM_PATH command -v "$tool" >/dev/null || missing+=("$tool")
  done
  ((${#missing[@]} == 0)) && return 0
  echo "missing tools: ${missing[*]}" >&2
  [ -n "${CI:-}" ] && exit 1
  echo "SKIP" >&2
  exit 77
}

fbd_desktop_env() {
  unset DISPLAY WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER
  export LC_ALL=C.UTF-8 LANG=C.UTF-8
  # No GVfs daemons, FUSE mounts or volume monitors: the private bus has none.
  export NO_AT_BRIDGE=1 GIO_USE_VFS=local GVFS_DISABLE_FUSE=1 GIO_USE_VOLUME_MONITOR=unix
}

fbd_copy_exe() {
  local dir=$FB_ROOT/$1
  mkdir -p -- "$dir" && cp -- "$FB_EXE" "$dir/folderbeacon" && chmod 755 -- "$dir" "$dir/folderbeacon" ||
    fb_die "cannot copy the executable to $dir"
  printf '%s\n' "$dir/folderbeacon"
}

fbd_use_home() {
  export HOME=$1
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
  mkdir -p -- "$HOME" || fb_die "cannot create $HOME"
}

fbd_run() {
  FB_RUN_PATH=$FBD_SYSTEM_PATH fb_run "$@"
}

# Cases that need file modes to hold run as the caller when it is not root;
# root ignores modes, so then they run as nobody, on files handed over to it.
fbd_is_root() { [ "$(id -u)" -eq 0 ]; }

fbd_require_unprivileged() {
  if fbd_is_root; then fbd_require_tools setpriv; fi
}

fbd_hand_over() {
  if fbd_is_root; then chown -R nobody:nogroup -- "$1" || fb_die "cannot hand $1 to nobody"; fi
}

fbd_take_back() {
  if fbd_is_root; then chown -R root:root -- "$1" || fb_die "cannot take $1 back from nobody"; fi
}

fbd_run_unprivileged() {
  if fbd_is_root; then
    fbd_run setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
  else
    fbd_run "$@"
  fi
}

# What a test runs as the dropped user must be readable by that user, and
# the clone may be in a folder that only root may enter (/root): so it runs
# copies under FB_ROOT, which the tests open to it.
fbd_helper() {
  local dir=$FB_ROOT/helpers
  { mkdir -p -- "$dir" && cp -- "$FB_LIB_DIR/$1" "$dir/$1" && chmod 755 -- "$dir" && chmod 644 -- "$dir/$1"; } ||
    fb_die "cannot copy $1 for the desktop user"
  printf '%s\n' "$dir/$1"
}

# xdg-desktop-portal 1.16 takes, for each interface, the first backend (by
# the name of its *.portal file) whose UseIn names a desktop of
# XDG_CURRENT_DESKTOP, else the first that has the interface at all: with
# xdg-desktop-portal-gnome installed, GNOME and XFCE alike get the GNOME
# backend (gnome.portal comes before gtk.portal). So the portal reads a folder
# of the test's own (XDG_DESKTOP_PORTAL_DIR) that holds the one backend's
# .portal file alone, and the bus can start the portal, that backend and the
# permission store, and no other backend.
fbd_portal() {
  local backend=$1 dir=$2 portals=$FB_ROOT/portals s
  mkdir -p -- "$dir" "$portals" || fb_die "cannot create $dir and $portals"
  cp -- "/usr/share/xdg-desktop-portal/portals/$backend.portal" "$portals/" || fb_die "no $backend.portal"
  chmod -R a+rX -- "$portals"
  for s in org.freedesktop.portal.Desktop "org.freedesktop.impl.portal.desktop.$backend" \
    org.freedesktop.impl.portal.PermissionStore; do
    # Started by the bus itself, not by systemd.
    grep -v '^SystemdService=' "/usr/share/dbus-1/services/$s.service" >"$dir/$s.service" ||
      fb_die "no D-Bus service file for $s"
  done
  export XDG_DESKTOP_PORTAL_DIR=$portals
}

fbd_portal_gtk() {
  fbd_portal gtk "$1"
}

fbd_wait_for_lines() {
  local i
  for ((i = 0; i < FB_WAIT * 20; i++)); do
    [ "$(wc -l <"$1" 2>/dev/null || echo 0)" -ge "$2" ] && return 0
    sleep 0.05
  done
  return 1
}

fbd_launcher_text() {
  local quoted=${1//\'/\'\"\'\"\'}
  printf '#!/bin/sh\n# folderbeacon-target=%s\nexec %s "$1"\n' "$1" "'$quoted'"
}

fbd_snapshot() {
  (
    cd -- "$1" || exit 1
    # The runtime folder holds what runs leave for each other (a bus's socket,
    # the limit on links), not the user's files.
    find . -mindepth 1 -path ./.xdg-runtime -prune -o -printf '%y %m %p\n' | LC_ALL=C sort | while IFS=' ' read -r type mode path; do
      if [ "$type" = f ]; then
        sum=$(sha1sum <"$path")
        printf '%s %s %s %s\n' "$type" "$mode" "$path" "${sum%% *}"
      else
        printf '%s %s %s\n' "$type" "$mode" "$path"
      fi
    done
  )
}

fbd_expect_status() {
  fb_expect_eq "$1: exit status" "$FB_STATUS" "$2" && return 0
  sed 's/^/    stderr: /' "$FB_STDERR" >&2
  return 1
}

fbd_expect_output() {
  local got
  got=$(cat "$1"; printf x)
  fb_expect_eq "$1" "${got%x}" "$2"
}
