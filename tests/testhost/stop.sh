#!/usr/bin/env bash
# stop.sh [--clean] DIR
#
# Shuts down the test server started from DIR and removes everything the
# harness set up for it: its processes, the stand-in services, the overlay
# mount, the network namespace with its link, and the cgroup folders. DIR
# stays for reading the logs unless --clean is given. Stopping a host that is
# not running is not an error.
set -euo pipefail
SELF=$(readlink -f -- "${BASH_SOURCE[0]}")
HERE=${SELF%/*}
. "$HERE/common.sh"

clean=""
args=()
for a in "$@"; do
    case $a in
        --clean) clean=yes ;;
        -*) kth_die "usage: ${0##*/} [--clean] DIR" ;;
        *) args+=("$a") ;;
    esac
done
[[ ${#args[@]} -eq 1 ]] || kth_die "usage: ${0##*/} [--clean] DIR"
kth_need_root "$SELF" "$@"
DIR=$(kth_state_dir "${args[0]}")
[[ -e $DIR ]] || exit 0
kth_owned_dir "$DIR" || kth_die "$DIR was not created by this harness; leaving it alone"

: >"$DIR/stopping"
# The stand-in services first: they hold addresses on the host's link.
for pidfile in "$DIR"/services/*.pid; do
    [[ -r $pidfile ]] || continue
    pid=$(<"$pidfile")
    [[ $pid =~ ^[0-9]+$ ]] && kill -TERM -- "-$pid" 2>/dev/null || true
    rm -f "$pidfile"
done

# The host number's namespace, link and cgroups only while DIR still holds
# the number: another folder may have it now.
if kth_dir_host "$DIR"; then
    launcher=""
    [[ -r $DIR/launcher.pid ]] && launcher=$(<"$DIR/launcher.pid")
    # An orderly power-off first (nspawn passes SIGTERM on to the guest as
    # one), so services stop as on a real server; then anything left is killed.
    nspawn=$(pgrep -P "${launcher:-0}" -x systemd-nspawn 2>/dev/null || true)
    if [[ -n $nspawn ]]; then
        kill -TERM "$nspawn" 2>/dev/null || true
        for ((i = 0; i < 100; i++)); do
            kill -0 "$nspawn" 2>/dev/null || break
            sleep 0.2
        done
    fi
    for ((i = 0; i < 50; i++)); do
        pids=$(kth_cgroup_pids)
        [[ -n $pids ]] || break
        # shellcheck disable=SC2086
        kill -KILL $pids 2>/dev/null || true
        sleep 0.1
    done
    [[ -z $(kth_cgroup_pids) ]] || kth_log "processes of test server $KTH_N survived: $(kth_cgroup_pids | tr '\n' ' ')"
    # The folders, deepest first (the guest's systemd made its own inside).
    for hierarchy in unified systemd; do
        base=/sys/fs/cgroup/$hierarchy/$KTH_CGROUP
        [[ -d $base ]] || continue
        find "$base" -depth -type d -exec rmdir {} + 2>/dev/null || true
        [[ ! -d $base ]] || kth_log "could not remove $base"
    done

    if ip netns list 2>/dev/null | grep -qw "$KTH_NETNS"; then
        ip netns delete "$KTH_NETNS"
    fi
    ip link delete "$KTH_VETH" 2>/dev/null || true
    rm -rf "/run/systemd/nspawn/propagate/$KTH_MACHINE_NAME" "/run/systemd/nspawn/unix-export/$KTH_MACHINE_NAME"
    rm -f "$KTH_REGISTRY/$KTH_N"
fi
# Swap the guest turned on is the machine's and outlives the guest: it goes
# before its file system. /proc/swaps names it as the guest saw it; swapoff
# through the host's root finds the same file (an area of another host with
# the same name is not that file, and swapoff leaves it).
if [[ -e $DIR/disk-root ]] && mountpoint -q "$DIR/root"; then
    awk 'NR > 1 && $2 == "file" {print $1}' /proc/swaps | while read -r area; do
        [[ ! -f $DIR/root$area ]] || swapoff "$DIR/root$area" 2>/dev/null || true
    done
fi
if mountpoint -q "$DIR/root"; then
    umount -R "$DIR/root" 2>/dev/null || umount -l -R "$DIR/root"
fi
rm -f "$DIR/root.img"

if [[ -n $clean ]]; then
    rm -rf --one-file-system -- "$DIR"
fi
