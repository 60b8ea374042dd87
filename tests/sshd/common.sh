# Helpers shared by start.sh, stop.sh and ns-exec.sh. Sourced, never run.
# shellcheck shell=bash

# File that marks a folder as one of ours, so that a mistyped DIR argument
# can never make start.sh/stop.sh wipe somebody else's folder.
KVT_MARKER=.kovrane-test-sshd

# useradd, chpasswd, visudo and sshd live in sbin, which a developer's PATH
# often lacks.
PATH=/usr/sbin:/sbin:$PATH

kvt_die() {
    printf '%s: %s\n' "${0##*/}" "$*" >&2
    exit 1
}

kvt_log() {
    printf '%s: %s\n' "${0##*/}" "$*" >&2
}

# Everything the harness does (namespaces, bind mounts, useradd, killing the
# daemon) needs root; a developer who runs the script as himself gets sudo.
kvt_need_root() {
    local self=$1
    shift
    if [[ $EUID -ne 0 ]]; then
        command -v sudo >/dev/null 2>&1 || kvt_die "must run as root and sudo is not installed"
        exec sudo -- bash "$self" "$@"
    fi
}

# Prints the absolute form of DIR. Refuses folders that the namespace hides
# behind its own copies (the daemon could not read its config there) and
# characters that would need quoting in sshd_config and sudoers.
kvt_state_dir() {
    local arg=$1 dir
    [[ -n $arg ]] || kvt_die "missing state folder argument"
    dir=$(realpath -m -- "$arg")
    [[ $dir =~ ^/[A-Za-z0-9._/@+-]+$ ]] ||
        kvt_die "state folder '$dir' must be an absolute path of [A-Za-z0-9._/@+-] characters"
    case "$dir/" in
        /etc/* | /home/* | /run/* | /var/run/* | /proc/* | /sys/* | /dev/*)
            kvt_die "state folder '$dir' is inside a tree that the test namespace replaces or must not hold state"
            ;;
    esac
    [[ $(dirname -- "$dir") != / ]] || kvt_die "refusing a top-level state folder: $dir"
    printf '%s\n' "$dir"
}

# True if DIR may be wiped: absent, empty, or created by start.sh.
kvt_owned_dir() {
    local dir=$1
    [[ ! -e $dir ]] && return 0
    [[ -d $dir ]] || return 1
    [[ -e $dir/$KVT_MARKER ]] && return 0
    [[ -z $(ls -A -- "$dir") ]]
}

# Path, inside the instance's private /run, of a copy of DIR/instance_id.
KVT_ID_FILE=/run/kovrane-test-instance

# Lists pids that belong to the instance in DIR: every process in its mount
# namespace (the listener, per-connection sshd children, and anything the tests
# started remotely, including daemons that detached), plus the pid from the
# pidfile if it still runs our config (covers a start that died before the
# namespace was recorded).
kvt_instance_pids() {
    local dir=$1 ns="" own id="" pid cmd members
    own=$(readlink /proc/self/ns/mnt)
    [[ -r $dir/ns_mnt ]] && ns=$(<"$dir/ns_mnt")
    [[ -r $dir/instance_id ]] && id=$(<"$dir/instance_id")
    # A namespace id equal to ours would mean "every process on the machine".
    if [[ -n $id && $ns =~ ^mnt:\[([0-9]+)\]$ && $ns != "$own" &&
        $ns != "$(readlink /proc/1/ns/mnt 2>/dev/null)" ]]; then
        # One stat for all processes: a readlink per process takes seconds.
        members=$(stat -L -c '%i %n' /proc/[0-9]*/ns/mnt 2>/dev/null |
            awk -v ino="${BASH_REMATCH[1]}" '$1 == ino { split($2, a, "/"); print a[3] }')
        # The kernel reuses namespace ids as soon as a namespace dies, so the
        # id alone could name somebody else's namespace once ours is gone.
        # Only ours has our instance id in its /run, which /proc/PID/root
        # shows as that process sees it (the privsep child is chrooted, hence
        # the loop).
        for pid in $members; do
            if [[ $(cat "/proc/$pid/root$KVT_ID_FILE" 2>/dev/null) == "$id" ]]; then
                printf '%s\n' "$members"
                break
            fi
        done
    fi
    if [[ -r $dir/sshd.pid ]]; then
        pid=$(<"$dir/sshd.pid")
        if [[ $pid =~ ^[0-9]+$ && -r /proc/$pid/cmdline ]]; then
            cmd=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null || true)
            [[ "$cmd " == *" -f $dir/sshd_config "* ]] && printf '%s\n' "$pid"
        fi
    fi
    return 0
}

# Stops the instance in DIR and waits (bounded) until its processes are gone.
kvt_stop_instance() {
    local dir=$1 pids i
    pids=$(kvt_instance_pids "$dir" | sort -un)
    [[ -n $pids ]] || return 0
    # shellcheck disable=SC2086
    kill -TERM $pids 2>/dev/null || true
    for ((i = 0; i < 50; i++)); do
        pids=$(kvt_instance_pids "$dir" | sort -un)
        [[ -n $pids ]] || return 0
        sleep 0.1
    done
    # shellcheck disable=SC2086
    kill -KILL $pids 2>/dev/null || true
    for ((i = 0; i < 50; i++)); do
        pids=$(kvt_instance_pids "$dir" | sort -un)
        [[ -n $pids ]] || return 0
        sleep 0.1
    done
    kvt_die "processes of the test sshd in $dir did not exit: ${pids//$'\n'/ }"
}
