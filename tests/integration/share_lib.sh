# shellcheck shell=bash
# shellcheck disable=SC2317  # the predicates run through fb_wait_until
# A file server for the tests of links to network shares: Samba on a loopback
# address of a network namespace of the test's own, the names of its servers
# in a hosts file of the test's own, and GVfs on the test's private session
# bus. Source it after lib.sh, desktop_lib.sh and session_lib.sh; the script
# enters its namespaces before anything else:
#
#   fbsh_enter_namespace "$0" "$@"   # runs the script again inside; returns
#                                    # only there
#   fb_setup "$1"
#   fbs_become_user                  # the desktop user (session_lib.sh)
#   fbsh_start_samba                 # shares "projects" (guest) and "vault"
#   fbsh_start_listener              # records connections to the stranger
#   fbs_start_bus "${FBSH_GVFS_SERVICES[@]}" OTHER.service...
#   fbsh_gvfs_env                    # GIO may use GVfs (and its FUSE folder)
#
# The namespaces (network, mount and process) end with the script: every
# process it leaves ends then, and nothing it mounts is seen outside. Inside,
# /etc/hosts names two servers, and the name service reads files only:
#
#   FBSH_SERVER   fs, at 127.0.0.2: Samba serves the shares there
#   FBSH_STRANGER stranger, at 127.0.0.3: a server nobody on this desktop
#                 uses; fbsh_start_listener records every connection to it
#
# Samba runs as root (it changes to the user a session logs in as), so the
# test needs root; an ordinary user gets SKIP (77), or a failure when CI is
# set. The desktop user (nobody, see session_lib.sh) logs in to "vault" as
# FBSH_VAULT_USER with FBSH_VAULT_PASSWORD; "projects" lets in guests. Each
# share is a folder the desktop user owns, FBSH_SHARES/NAME, so a test
# makes its files there directly.
#
# Functions:
#   fbsh_enter_namespace SCRIPT ARG...
#                            outside: runs bash SCRIPT ARG... in new network,
#                            mount and process namespaces and exits with its
#                            status; inside: loopback up, the hosts file
#   fbsh_require_tools       fbd_require_tools for Samba and GVfs
#   fbsh_start_samba [NAME...]
#                            smbd on FBSH_SERVER's address, with the shares
#                            "projects", "vault" and guest shares NAME...;
#                            waits until it answers; its log in
#                            $FB_LOG/smbd.log
#   fbsh_start_listener      a TCP listener on the stranger's ports 445 and
#                            139 that appends one line per connection to
#                            FBSH_STRANGER_LOG
#   fbsh_gvfs_env            GIO in what the script starts next uses GVfs
#                            (fbd_desktop_env turns it off)
#   fbsh_gvfs_folder SERVER SHARE [USER]
#                            the folder GVfs mounts SERVER's SHARE at (when
#                            USER logged in: with its ",user=" key)
#   fbsh_trap                the EXIT trap, after fbs_become_user: the
#                            desktop's processes end, every GVfs FUSE folder
#                            under FB_ROOT is unmounted, then fb_cleanup

FBSH_SERVER=fs
FBSH_SERVER_ADDRESS=127.0.0.2
FBSH_STRANGER=stranger
FBSH_STRANGER_ADDRESS=127.0.0.3
FBSH_VAULT_USER=nobody
FBSH_VAULT_PASSWORD='Vault pass 7'
# GVfs's daemon (it starts gvfsd-fuse and the backends) and its metadata
# store, which the GTK file managers ask.
FBSH_GVFS_SERVICES=(/usr/share/dbus-1/services/org.gtk.vfs.Daemon.service
  /usr/share/dbus-1/services/org.gtk.vfs.Metadata.service)

fbsh_enter_namespace() {
  local script=$1
  shift
  if [ "${FBSH_INSIDE:-}" = 1 ] && [ $$ = 1 ]; then
    _fbsh_namespace_setup
    return
  fi
  if [ "$(id -u)" != 0 ]; then
    echo "the share tests need root: Samba runs as root in a network namespace of the test's own" >&2
    [ -n "${CI:-}" ] && exit 1
    echo "SKIP" >&2
    exit 77
  fi
  fbd_require_tools unshare ip mount
  # The script is process 1 of its namespace: when it ends, so does every
  # process it left. --kill-child passes on a TERM that ctest sends.
  exec unshare --net --mount --propagation private --pid --fork --mount-proc --kill-child=TERM \
    env FBSH_INSIDE=1 bash "$script" "$@"
}

# Loopback up; the names of the servers in a hosts file that only this
# namespace sees, read by the name service alone (no DNS, no mDNS).
_fbsh_namespace_setup() {
  local file file2
  # Samba binds only to addresses an interface carries.
  if ! ip link set lo up || ! ip addr add "$FBSH_SERVER_ADDRESS/32" dev lo ||
    ! ip addr add "$FBSH_STRANGER_ADDRESS/32" dev lo; then
    fb_die "cannot set up the loopback interface"
  fi
  file=$(mktemp) || fb_die "mktemp failed"
  file2=$(mktemp) || fb_die "mktemp failed"
  printf '127.0.0.1 localhost\n%s %s\n%s %s\n' "$FBSH_SERVER_ADDRESS" "$FBSH_SERVER" \
    "$FBSH_STRANGER_ADDRESS" "$FBSH_STRANGER" >"$file"
  printf 'passwd: files\ngroup: files\nshadow: files\nhosts: files\n' >"$file2"
  chmod 644 "$file" "$file2"
  if ! mount --bind "$file" /etc/hosts || ! mount --bind "$file2" /etc/nsswitch.conf; then
    fb_die "cannot mount the test's hosts and nsswitch.conf"
  fi
  # The mounts keep the files; nothing is left in /tmp.
  rm -f "$file" "$file2"
}

fbsh_require_tools() {
  fbd_require_tools smbd pdbedit gio fusermount3 /usr/libexec/gvfsd /usr/libexec/gvfsd-fuse /usr/libexec/gvfsd-smb \
    python3
  local f
  for f in "${FBSH_GVFS_SERVICES[@]}"; do
    [ -f "$f" ] && continue
    echo "missing: $f (gvfs)" >&2
    [ -n "${CI:-}" ] && exit 1
    echo "SKIP" >&2
    exit 77
  done
}

fbsh_start_samba() {
  local dir=$FB_ROOT/samba share
  FBSH_SHARES=$FB_ROOT/shares
  mkdir -p "$dir"/{private,lock,state,cache,pid,ncalrpc} "$FBSH_SHARES/projects" "$FBSH_SHARES/vault" ||
    fb_die "cannot create $dir"
  chmod 755 "$FBSH_SHARES"
  [ "$(id -u)" = 0 ] && chown nobody:nogroup "$FBSH_SHARES/projects" "$FBSH_SHARES/vault"
  cat >"$dir/smb.conf" <<EOF
[global]
  server role = standalone server
  workgroup = WORKGROUP
  interfaces = $FBSH_SERVER_ADDRESS/32
  bind interfaces only = yes
  disable netbios = yes
  smb ports = 445
  map to guest = Bad User
  guest account = nobody
  passdb backend = tdbsam:$dir/private/passdb.tdb
  private dir = $dir/private
  lock directory = $dir/lock
  state directory = $dir/state
  cache directory = $dir/cache
  pid directory = $dir/pid
  ncalrpc dir = $dir/ncalrpc
  usershare path =
  config backend = file
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  log file = $FB_LOG/smbd.log
  log level = ${FBSH_SAMBA_LOG_LEVEL:-1}
[projects]
  path = $FBSH_SHARES/projects
  guest ok = yes
  read only = no
[vault]
  path = $FBSH_SHARES/vault
  valid users = $FBSH_VAULT_USER
  read only = no
EOF
  for share in "$@"; do
    mkdir -p "$FBSH_SHARES/$share" || fb_die "cannot create the share $share"
    [ "$(id -u)" = 0 ] && chown nobody:nogroup "$FBSH_SHARES/$share"
    printf '[%s]\n  path = %s\n  guest ok = yes\n  read only = no\n' "$share" "$FBSH_SHARES/$share" >>"$dir/smb.conf"
  done
  printf '%s\n%s\n' "$FBSH_VAULT_PASSWORD" "$FBSH_VAULT_PASSWORD" |
    pdbedit -s "$dir/smb.conf" -a -t -u "$FBSH_VAULT_USER" >>"$FB_LOG/smbd.log" 2>&1 ||
    fb_die "pdbedit could not add $FBSH_VAULT_USER: $(tail -n 5 "$FB_LOG/smbd.log")"
  # Marked, so that the helpers smbd starts on demand (samba-dcerpcd, the
  # rpcd_* servers) end with the test too. In a session of its own, made
  # by setsid (smbd's own attempt would fail then: --no-process-group): when
  # it ends, smbd signals its whole process group, which must not be the
  # test's.
  setsid env "FOLDERBEACON_TEST_MARK=$FB_ROOT" smbd --foreground --no-process-group -s "$dir/smb.conf" \
    >>"$FB_LOG/smbd.log" 2>&1 &
  FBSH_SMBD_PID=$!
  fb_track_pid "$FBSH_SMBD_PID"
  _fbsh_samba_listens() {
    ! fb_pid_alive "$FBSH_SMBD_PID" || (exec 3<>"/dev/tcp/$FBSH_SERVER_ADDRESS/445") 2>/dev/null
  }
  fb_wait_until 20 _fbsh_samba_listens
  fb_pid_alive "$FBSH_SMBD_PID" || fb_die "smbd did not start: $(tail -n 20 "$FB_LOG/smbd.log")"
  (exec 3<>"/dev/tcp/$FBSH_SERVER_ADDRESS/445") 2>/dev/null || fb_die "smbd does not listen on $FBSH_SERVER_ADDRESS:445"
}

fbsh_start_listener() {
  FBSH_STRANGER_LOG=$FB_LOG/stranger.connections
  : >"$FBSH_STRANGER_LOG"
  /usr/bin/python3 - "$FBSH_STRANGER_ADDRESS" "$FBSH_STRANGER_LOG" "$FB_LOG/stranger.ready" \
    >>"$FB_LOG/stranger.log" 2>&1 <<'EOF' &
import selectors, socket, sys, time
address, record, ready = sys.argv[1:4]
sel = selectors.DefaultSelector()
for port in (445, 139):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((address, port))
    s.listen()
    sel.register(s, selectors.EVENT_READ)
open(ready, "w").close()
while True:
    for key, _ in sel.select():
        conn, peer = key.fileobj.accept()
        with open(record, "a") as f:
            f.write("%.3f %s:%d from %s:%d\n" % ((time.time(),) + key.fileobj.getsockname() + peer))
        conn.close()
EOF
  FBSH_LISTENER_PID=$!
  fb_track_pid "$FBSH_LISTENER_PID"
  fb_wait_for_file "$FB_LOG/stranger.ready" || fb_die "the listener did not start: $(cat "$FB_LOG/stranger.log")"
}

fbsh_gvfs_env() {
  unset GIO_USE_VFS GVFS_DISABLE_FUSE
  # No udisks or other volume monitors: nothing of the machine's disks.
  export GIO_USE_VOLUME_MONITOR=unix
}

fbsh_gvfs_folder() {
  printf '%s/gvfs/smb-share:server=%s,share=%s%s\n' "$XDG_RUNTIME_DIR" "$1" "$2" "${3:+,user=$3}"
}

# The FUSE folder must be gone before fb_cleanup removes the throwaway root:
# rm -r would go on into the shares.
fbsh_trap() {
  # shellcheck disable=SC2154  # set by the trap itself
  trap '_fbsh_status=$?; fbs_end_marked; _fbsh_unmount_fuse; (exit $_fbsh_status); fb_cleanup' EXIT
}

_fbsh_unmount_fuse() {
  local mnt
  # Field 5 of mountinfo is the mount point; FB_ROOT holds no blanks.
  for mnt in $(awk '/ - fuse\.gvfsd-fuse / { print $5 }' /proc/self/mountinfo); do
    case $mnt in "$FB_ROOT"/*) umount -l "$mnt" 2>/dev/null || fusermount3 -u -z "$mnt" 2>/dev/null ;; esac
  done
}
