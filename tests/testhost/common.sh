# Helpers shared by the test server scripts. Sourced, never run.
# shellcheck shell=bash

PATH=/usr/sbin:/sbin:$PATH

# Where built images live: outside any clone, so every worktree and CI's fresh
# clone on this machine reuse the same image.
KTH_CACHE=${KOVRANE_TESTHOST_CACHE:-/var/cache/kovrane-testhost}
KTH_MARKER=.kovrane-testhost
KTH_IMAGE_DIR=$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/image

# Which folder holds each host number: /run/kovrane-testhost/N names it. A
# number is only torn down by the folder that holds it, so a stale folder that
# once had number N never takes down the host that has N now.
KTH_REGISTRY=/run/kovrane-testhost

kth_die() {
    printf '%s: %s\n' "${0##*/}" "$*" >&2
    exit 1
}

kth_log() {
    printf '%s: %s\n' "${0##*/}" "$*" >&2
}

kth_need_root() {
    local self=$1
    shift
    if [[ $EUID -ne 0 ]]; then
        command -v sudo >/dev/null 2>&1 || kth_die "must run as root and sudo is not installed"
        exec sudo -- bash "$self" "$@"
    fi
}

# The image's cache key: everything that decides its content (the image
# folder, the accounts' passwords and the mmdebstrap call), and nothing else,
# so a change to how images are kept does not make every clone build anew.
kth_image_key() {
    {
        cat "$KTH_IMAGE_DIR"/* "$KTH_IMAGE_DIR/../../sshd/credentials.sh"
        sed -n '/^mmdebstrap /,/^    bookworm /p' "$KTH_IMAGE_DIR/../build-image.sh"
    } | sha256sum | cut -c1-16
}

kth_image_root() {
    printf '%s/%s/rootfs\n' "$KTH_CACHE" "$(kth_image_key)"
}

# Host N's names and addresses. Each host has a /24 of its own; the machine's
# end of the link is .1, the host is .2.
kth_host_vars() { # N
    local n=$1
    [[ $n =~ ^[0-9]+$ && $n -ge 1 && $n -le 200 ]] || kth_die "host number must be 1-200, not '$n'"
    KTH_N=$n
    KTH_NETNS=kovrane-th$n
    KTH_VETH=kvth$n
    KTH_MACHINE_ADDR=10.231.$n.1
    KTH_HOST_ADDR=10.231.$n.2
    KTH_CGROUP=kovrane-testhost-$n
    KTH_MACHINE_NAME=kovrane-th$n
}

# Absolute state folder, refusing odd characters and top-level folders.
kth_state_dir() {
    local dir
    dir=$(realpath -m -- "$1")
    [[ $dir =~ ^/[A-Za-z0-9._/@+-]+$ ]] ||
        kth_die "state folder '$dir' must be an absolute path of [A-Za-z0-9._/@+-] characters"
    [[ $(dirname -- "$dir") != / ]] || kth_die "refusing a top-level state folder: $dir"
    printf '%s\n' "$dir"
}

kth_owned_dir() {
    local dir=$1
    [[ ! -e $dir ]] && return 0
    [[ -d $dir ]] || return 1
    [[ -e $dir/$KTH_MARKER ]] && return 0
    [[ -z $(ls -A -- "$dir") ]]
}

# Every process in host N's cgroup folders (launcher, nspawn, the guest).
kth_cgroup_pids() {
    local base
    for base in /sys/fs/cgroup/{unified,systemd}/"$KTH_CGROUP"; do
        [[ -d $base ]] && find "$base" -name cgroup.procs -exec cat {} + 2>/dev/null
    done | sort -nu
    return 0
}

# The guest's PID 1 as the machine sees it (empty when the host is down): the
# process in the host's cgroup whose pid inside its own namespace is 1.
kth_leader_pid() {
    local pid
    for pid in $(kth_cgroup_pids); do
        grep -qE '^NSpid:.*[[:space:]]1$' "/proc/$pid/status" 2>/dev/null && { echo "$pid"; return 0; }
    done
    return 0
}

# Runs a command inside host N with no more rights than the guest's own root:
# nsenter alone would carry the machine's full capabilities (the clock among
# them) into the guest.
kth_run_in_host() { # LEADER COMMAND...
    local leader=$1 bnd drops=() i=0 name
    shift
    bnd=$((16#$(awk '/^CapBnd:/ { print $2 }' "/proc/$leader/status")))
    while IFS= read -r name; do
        (((bnd >> i) & 1)) || drops+=("-$name")
        i=$((i + 1))
    done < <(setpriv --list-caps)
    local IFS=,
    nsenter --target "$leader" --mount --uts --ipc --net --pid --cgroup --root --wd -- \
        setpriv --inh-caps=-all --bounding-set="${drops[*]:-+all}" -- \
        env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"
}

# True when DIR holds host number N on this machine now.
kth_holds_number() { # N DIR
    [[ -r $KTH_REGISTRY/$1 && $(<"$KTH_REGISTRY/$1") == "$2" ]]
}

# Sets the host variables for the host DIR runs, or fails when DIR holds none.
kth_dir_host() { # DIR
    [[ -r $1/host-number ]] && kth_holds_number "$(<"$1/host-number")" "$1" || return 1
    kth_host_vars "$(<"$1/host-number")"
}
