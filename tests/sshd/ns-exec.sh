#!/usr/bin/env bash
# ns-exec.sh DIR COMMAND [ARG...]
#
# Runs COMMAND in a new private mount namespace whose /etc, /home, /run and
# login record files are the test instance's own copies under DIR (made by
# start.sh). Accounts, passwords and sudoers created for the tests therefore
# exist only for processes in that namespace, and nothing they change (useradd,
# chpasswd, sudo timestamps, utmp/wtmp) reaches the host.
#
# COMMAND is exec'd, so its pid is the pid this script was started with.
set -euo pipefail

SELF=$(readlink -f -- "${BASH_SOURCE[0]}")
# shellcheck source=common.sh
. "${SELF%/*}/common.sh"

[[ $# -ge 2 ]] || kvt_die "usage: ${0##*/} DIR COMMAND [ARG...]"
[[ $EUID -eq 0 ]] || kvt_die "must run as root"
DIR=$(kvt_state_dir "$1")
shift
[[ -d $DIR/root/etc && -d $DIR/root/home ]] || kvt_die "$DIR is not a prepared state folder (run start.sh)"

if [[ ${KVT_NS_EXEC_INSIDE:-} != "$DIR" ]]; then
    # unshare without --fork execs in place, which keeps our pid for COMMAND.
    KVT_NS_EXEC_INSIDE=$DIR exec unshare --mount --propagation private -- bash "$SELF" "$DIR" "$@"
fi
unset KVT_NS_EXEC_INSIDE

# The whole /etc is bound rather than single files: shadow-utils and PAM
# replace /etc/shadow and friends by renaming a temp file inside /etc, which a
# file bind mount would turn into EBUSY.
mount --bind "$DIR/root/etc" /etc
mount --bind "$DIR/root/home" /home

# A private /run gives sshd its privilege separation dir and sudo its
# timestamp dir without touching the host, and hides nscd/userdb sockets that
# would answer user look-ups from the host's account database instead of ours.
mount -t tmpfs -o mode=0755,nosuid,nodev kovrane-test-run /run
mkdir -m 0755 /run/sshd
mkdir -m 1777 /run/lock
ln -s /dev/shm /run/shm
: >/run/utmp
chown root:utmp /run/utmp 2>/dev/null || true
chmod 0664 /run/utmp
# Lets stop.sh tell this namespace from a later one that got the same id.
cp "$DIR/instance_id" "$KVT_ID_FILE"

# sshd appends login records of pty sessions and failed logins here.
for f in wtmp btmp lastlog faillog; do
    if [[ -f /var/log/$f && -f $DIR/root/var/log/$f ]]; then
        mount --bind "$DIR/root/var/log/$f" "/var/log/$f"
    fi
done

exec "$@"
