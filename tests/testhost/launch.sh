#!/usr/bin/env bash
# launch.sh N DIR: the per-host launcher that start.sh runs detached. It puts
# itself into the host's own cgroup folders (two hosts in one folder collide),
# then boots the host with systemd-nspawn, and boots it again after a reboot
# from inside (nspawn ends with 133 then), as a real server comes back.
set -uo pipefail
SELF=$(readlink -f -- "${BASH_SOURCE[0]}")
. "${SELF%/*}/common.sh"
kth_host_vars "$1"
DIR=$2

for hierarchy in systemd unified; do
    [[ -d /sys/fs/cgroup/$hierarchy ]] || continue
    mkdir -p "/sys/fs/cgroup/$hierarchy/$KTH_CGROUP"
    echo $$ >"/sys/fs/cgroup/$hierarchy/$KTH_CGROUP/cgroup.procs"
done

# A host on a file system of its own may manage swap (nspawn filters those calls otherwise).
extra=()
[[ ! -e $DIR/disk-root ]] || extra+=(--system-call-filter=@swap)

while :; do
    date +%s.%N >"$DIR/booted-at"
    # No --private-users and no extra rights beyond CAP_NET_ADMIN (for ufw in
    # the host's own network namespace): nspawn's default drops keep the
    # machine's clock, modules and devices out of the guest's reach.
    SYSTEMD_NSPAWN_API_VFS_WRITABLE=network systemd-nspawn --quiet --boot \
        --directory="$DIR/root" --machine="$KTH_MACHINE_NAME" \
        --register=no --keep-unit \
        --network-namespace-path="/run/netns/$KTH_NETNS" \
        --capability=CAP_NET_ADMIN \
        --resolv-conf=off --timezone=off --link-journal=no \
        --console=passive "${extra[@]}"
    status=$?
    echo "$status" >"$DIR/nspawn-status"
    [[ $status -eq 133 && ! -e $DIR/stopping ]] || break
    rm -rf "/run/systemd/nspawn/propagate/$KTH_MACHINE_NAME"
done
exit "$status"
