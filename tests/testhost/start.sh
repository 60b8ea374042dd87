#!/usr/bin/env bash
# start.sh [--rsyslog] [--disk-root] N|auto DIR
#
# Boots test server N (1-200; auto: the lowest number no other host on this
# machine uses, as other clones run their tests at the same time) from the
# cached image (built first when missing) and writes what the tests need to
# know into DIR/env (see README.md). The host's writes land in DIR/upper; the
# image stays untouched. DIR is wiped first (stopping a host previously
# started from it).
#
# --disk-root boots a copy of the image on an ext4 file system of its own (a
# loop-mounted file in DIR) and lets the guest call swapon/swapoff: a swap
# file needs a real file system under it, which an overlay is not. Swap is
# the machine's, seen by every host: only tests of swap use this.
set -euo pipefail

SELF=$(readlink -f -- "${BASH_SOURCE[0]}")
HERE=${SELF%/*}
. "$HERE/common.sh"

rsyslog=""
disk_root=""
usage="usage: ${0##*/} [--rsyslog] [--disk-root] N|auto DIR"
args=()
for a in "$@"; do
    case $a in
        --rsyslog) rsyslog=yes ;;
        --disk-root) disk_root=yes ;;
        -*) kth_die "$usage" ;;
        *) args+=("$a") ;;
    esac
done
[[ ${#args[@]} -eq 2 ]] || kth_die "$usage"
kth_need_root "$SELF" "$@"
umask 022
for tool in systemd-nspawn ip nsenter setpriv ssh-keygen flock; do
    command -v "$tool" >/dev/null || kth_die "'$tool' is missing (scripts/setup.sh installs what the test server needs)"
done

DIR=$(kth_state_dir "${args[1]}")
IMAGE=$(bash "$HERE/build-image.sh")

if [[ -e $DIR ]]; then
    kth_owned_dir "$DIR" || kth_die "$DIR exists and was not created by this harness; refusing to wipe it"
    bash "$HERE/stop.sh" --clean "$DIR"
fi

# Numbers are taken by creating the network namespace, under a machine-wide
# lock so two starts never pick the same one.
mkdir -p /run/lock
exec 9>/run/lock/kovrane-testhost.lock
flock 9
# An entry whose folder has no host mounted is left from a crash (or from
# before the machine restarted: /run may be on disk).
netns_taken() {
    ip netns list 2>/dev/null | grep -qE "^kovrane-th$1( |$)" ||
        { [[ -r $KTH_REGISTRY/$1 ]] && mountpoint -q "$(<"$KTH_REGISTRY/$1")/root"; }
}
if [[ ${args[0]} == auto ]]; then
    for ((n = 1; n <= 200; n++)); do
        netns_taken "$n" || break
    done
    kth_host_vars "$n"
else
    kth_host_vars "${args[0]}"
fi
netns_taken "$KTH_N" &&
    kth_die "test server $KTH_N is running from another folder (network namespace $KTH_NETNS exists); stop it first"

mkdir -p "$DIR" "$KTH_REGISTRY"
: >"$DIR/$KTH_MARKER"
echo "$KTH_N" >"$DIR/host-number"
echo "$DIR" >"$KTH_REGISTRY/$KTH_N"
echo "$IMAGE" >"$DIR/image"
started=$(date +%s.%N)

# On failure from here on, take down whatever was set up already.
trap 'bash "$HERE/stop.sh" "$DIR" >/dev/null 2>&1 || true' ERR
ip netns add "$KTH_NETNS"
exec 9>&-

# --- file system: the image below, this host's changes above ---------------------
mkdir -p "$DIR/upper" "$DIR/work" "$DIR/root"
if [[ -n $disk_root ]]; then
    truncate -s 8G "$DIR/root.img"
    mkfs.ext4 -q -F "$DIR/root.img"
    mount -o loop "$DIR/root.img" "$DIR/root"
    cp -a "$IMAGE/." "$DIR/root/"
    : >"$DIR/disk-root"
else
    mount -t overlay "kovrane-th$KTH_N" \
        -o "lowerdir=$IMAGE,upperdir=$DIR/upper,workdir=$DIR/work" "$DIR/root"
fi
R=$DIR/root

echo "$KTH_MACHINE_NAME" >"$R/etc/hostname"
cat >"$R/etc/hosts" <<EOF
127.0.0.1	localhost
127.0.1.1	$KTH_MACHINE_NAME
::1	localhost ip6-localhost ip6-loopback
# The harness's stand-in services on the machine's end of the link.
$KTH_MACHINE_ADDR	repo.kovrane.test files.kovrane.test echo.kovrane.test acme.kovrane.test
EOF
echo "nameserver $KTH_MACHINE_ADDR" >"$R/etc/resolv.conf"
tr -d - </proc/sys/kernel/random/uuid >"$R/etc/machine-id"
# Every test connects from the machine's end of the link, and some fail a
# login on purpose (or drop a connection before it logs in): the suites would
# soon be banned by the host's own fail2ban and see "Connection refused".
cat >"$R/etc/fail2ban/jail.d/kovrane-machine.local" <<EOF
[DEFAULT]
ignoreip = 127.0.0.1/8 ::1 $KTH_MACHINE_ADDR
EOF
if [[ -n $rsyslog ]]; then
    ln -sf /lib/systemd/system/rsyslog.service "$R/etc/systemd/system/syslog.service"
    ln -sf /lib/systemd/system/rsyslog.service "$R/etc/systemd/system/multi-user.target.wants/rsyslog.service"
fi

# --- keys: the host's own, and the test accounts' ---------------------------------
. "$HERE/../sshd/credentials.sh"
KEYS=$DIR/keys
mkdir -m 0700 "$KEYS"
keygen_pids=()
kvt_account_keys "$KEYS"
kvt_keygen "$R/etc/ssh/ssh_host_ed25519_key" "root@$KTH_MACHINE_NAME" "" -t ed25519 & keygen_pids+=($!)
kvt_keygen "$R/etc/ssh/ssh_host_rsa_key" "root@$KTH_MACHINE_NAME" "" -t rsa -b 3072 & keygen_pids+=($!)
kvt_keygen "$R/etc/ssh/ssh_host_ecdsa_key" "root@$KTH_MACHINE_NAME" "" -t ecdsa & keygen_pids+=($!)
for p in "${keygen_pids[@]}"; do wait "$p" || kth_die "ssh-keygen failed"; done
chmod 0600 "$KEYS"/id_ed25519 "$KEYS"/id_ed25519_pp "$KEYS"/id_rsa "$KEYS"/id_rsa_pp "$KEYS"/id_ecdsa "$KEYS"/id_ecdsa_pp
key_home=$R/home/kvt_key
cat "$KEYS"/id_ed25519.pub "$KEYS"/id_ed25519_pp.pub "$KEYS"/id_rsa.pub "$KEYS"/id_rsa_pp.pub \
    "$KEYS"/id_ecdsa.pub "$KEYS"/id_ecdsa_pp.pub \
    >"$key_home/.ssh/authorized_keys"
chown --reference="$key_home" "$key_home/.ssh/authorized_keys"
chmod 0600 "$key_home/.ssh/authorized_keys"

# --- network: a namespace of its own, one link to the machine, no route out -------
ip link add "$KTH_VETH" type veth peer name eth0 netns "$KTH_NETNS"
# Nothing that arrives from the host is passed on anywhere else.
sysctl -qw "net.ipv4.conf.$KTH_VETH.forwarding=0"
sysctl -qw "net.ipv6.conf.$KTH_VETH.disable_ipv6=1"
ip addr add "$KTH_MACHINE_ADDR/24" dev "$KTH_VETH"
ip link set "$KTH_VETH" up
ip -n "$KTH_NETNS" link set lo up
ip -n "$KTH_NETNS" addr add "$KTH_HOST_ADDR/24" dev eth0
ip -n "$KTH_NETNS" link set eth0 up

# --- boot -------------------------------------------------------------------------
rm -f "$DIR/stopping"
setsid bash "$HERE/launch.sh" "$KTH_N" "$DIR" </dev/null >"$DIR/console.log" 2>&1 &
echo $! >"$DIR/launcher.pid"

wait_for() { # SECONDS WHAT COMMAND...
    local limit=$1 what=$2 i
    shift 2
    for ((i = 0; i < limit * 5; i++)); do
        "$@" && return 0
        kill -0 "$(<"$DIR/launcher.pid")" 2>/dev/null || {
            tail -n 30 "$DIR/console.log" >&2
            kth_die "test server $KTH_N stopped while waiting for $what"
        }
        sleep 0.2
    done
    tail -n 30 "$DIR/console.log" >&2
    kth_die "test server $KTH_N: no $what within $limit s"
}
leader_known() { [[ -n $(kth_leader_pid) ]]; }
ssh_banner() {
    local banner
    banner=$(timeout 3 bash -c 'exec 3<>"/dev/tcp/$1/22" && IFS= read -r line <&3 && printf "%s" "$line"' _ "$KTH_HOST_ADDR" 2>/dev/null) &&
        [[ $banner == SSH-2.0-* ]]
}
system_up() {
    local state
    state=$(kth_run_in_host "$(kth_leader_pid)" systemctl is-system-running 2>/dev/null) || true
    [[ $state == running || $state == degraded ]]
}
wait_for 30 "guest init" leader_known
wait_for 60 "SSH" ssh_banner
wait_for 120 "finished boot" system_up
state=$(kth_run_in_host "$(kth_leader_pid)" systemctl is-system-running 2>/dev/null || true)
if [[ $state != running ]]; then
    kth_log "test server $KTH_N booted $state; failed units:"
    kth_run_in_host "$(kth_leader_pid)" systemctl --failed --no-legend >&2 || true
fi
trap - ERR

# --- what the tests read ------------------------------------------------------------
{
    for t in ed25519 rsa ecdsa; do
        printf '%s %s\n' "$KTH_HOST_ADDR" "$(cut -d' ' -f1,2 "$R/etc/ssh/ssh_host_${t}_key.pub")"
    done
} >"$DIR/known_hosts"
fingerprint() { ssh-keygen -l -E sha256 -f "$1" | awk '{ print $2 }'; }
env_lines=(
    "SSHD_HOST=$KTH_HOST_ADDR"
    "SSHD_PORT=22"
    "SSHD_DIR=$DIR"
    "SSHD_SUDO_LOG=$R/var/log/kovrane/sudo.log"
    "SSHD_KNOWN_HOSTS=$DIR/known_hosts"
    "SSHD_HOSTKEY_ED25519_PUB=$R/etc/ssh/ssh_host_ed25519_key.pub"
    "SSHD_HOSTKEY_ED25519_SHA256=$(fingerprint "$R/etc/ssh/ssh_host_ed25519_key.pub")"
    "SSHD_HOSTKEY_RSA_PUB=$R/etc/ssh/ssh_host_rsa_key.pub"
    "SSHD_HOSTKEY_RSA_SHA256=$(fingerprint "$R/etc/ssh/ssh_host_rsa_key.pub")"
    "TESTHOST_N=$KTH_N"
    "TESTHOST_NAME=$KTH_MACHINE_NAME"
    "TESTHOST_MACHINE_ADDR=$KTH_MACHINE_ADDR"
    "TESTHOST_ROOT=$R"
    "TESTHOST_RUN=$HERE/run.sh $DIR"
    "TESTHOST_COMMAND_LOG=$R/var/log/kovrane/commands.log"
    "TESTHOST_CONSOLE_LOG=$DIR/console.log"
)
mapfile -t -O "${#env_lines[@]}" env_lines < <(kvt_account_env "$KEYS")
printf '%s\n' "${env_lines[@]}" >"$DIR/env.tmp"
chmod 0600 "$DIR/env.tmp"
if [[ -n ${SUDO_UID:-} && ${SUDO_UID} != 0 ]]; then
    chown -R "$SUDO_UID:${SUDO_GID:-$SUDO_UID}" "$KEYS" "$DIR/env.tmp" "$DIR/known_hosts"
fi
mv -f "$DIR/env.tmp" "$DIR/env"
printf 'test server %s up at %s in %.1f s (%s); details in %s\n' "$KTH_N" "$KTH_HOST_ADDR" \
    "$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')" "$state" "$DIR/env"
