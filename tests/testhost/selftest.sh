#!/usr/bin/env bash
# selftest.sh DIR
#
# Tests of the test server harness itself, on two hosts of its own (state
# under DIR) that run beside the test command's host: two hosts at once,
# a reboot, ufw inside a host with the machine's firewall unchanged, the
# command recorder, the local package repository, and certbot obtaining a
# certificate from the ACME stand-in for a site served by nginx. The stand-in
# services are local, real servers of the same protocols: these tests prove
# the harness, not the internet services they replace. Finally, that stopping
# leaves nothing behind. Prints boot times and memory per host.
set -uo pipefail
SELF=$(readlink -f -- "${BASH_SOURCE[0]}")
HERE=${SELF%/*}
. "$HERE/common.sh"
[[ $# -eq 1 ]] || kth_die "usage: ${0##*/} DIR"
kth_need_root "$SELF" "$@"
BASE=$(kth_state_dir "$1")
mkdir -p "$BASE"
A=$BASE/a
B=$BASE/b
trap 'bash "$HERE/stop.sh" "$A" >/dev/null 2>&1; bash "$HERE/stop.sh" "$B" >/dev/null 2>&1' EXIT

failures=0
pass() { printf 'ok   %s\n' "$1"; }
fail() { printf 'FAIL %s: %s\n' "$1" "$2"; failures=$((failures + 1)); }
check() { # NAME COMMAND...: passes when COMMAND succeeds
    local name=$1 out
    shift
    if out=$("$@" 2>&1); then pass "$name"; else fail "$name" "$(tail -n 5 <<<"$out")"; fi
}
envval() { sed -n "s/^$2=//p" "$1/env"; }
in_host() { bash "$HERE/run.sh" "$@"; }
# SSH as kvt_key (key login) to the host started from DIR.
ssh_to() { # DIR COMMAND
    ssh -F /dev/null -o BatchMode=yes -o ConnectTimeout=10 \
        -o UserKnownHostsFile="$(envval "$1" SSHD_KNOWN_HOSTS)" -i "$(envval "$1" KEY_ED25519)" \
        "kvt_key@$(envval "$1" SSHD_HOST)" "$2"
}
memory_mib() { # N: proportional set size of all the host's processes
    kth_host_vars "$1"
    for pid in $(kth_cgroup_pids); do
        awk '/^Pss:/ { s += $2 } END { print s + 0 }' "/proc/$pid/smaps_rollup" 2>/dev/null
    done | awk '{ s += $1 } END { printf "%d", s / 1024 }'
}
# The machine's own firewall: every nftables rule and iptables rule set.
machine_rules() {
    nft list ruleset && iptables-save && ip6tables-save
}

# --- two hosts at once -------------------------------------------------------------
command -v nft >/dev/null && command -v iptables-save >/dev/null ||
    kth_die "nft and iptables-save are missing (scripts/setup.sh installs nftables and iptables)"
rules_before=$(machine_rules 2>&1)
bash "$HERE/start.sh" auto "$A" || { fail "a first host boots" "start.sh failed"; exit 1; }
bash "$HERE/start.sh" auto "$B" || { fail "a second host boots" "start.sh failed"; exit 1; }
NA=$(<"$A/host-number")
NB=$(<"$B/host-number")
printf 'memory after boot: host %s %s MiB, host %s %s MiB (PSS)\n' "$NA" "$(memory_mib "$NA")" "$NB" "$(memory_mib "$NB")"
two_hosts_at_once() {
    [[ $(ssh_to "$1" hostname) == "$(envval "$1" TESTHOST_NAME)" && $(ssh_to "$2" hostname) == "$(envval "$2" TESTHOST_NAME)" ]] &&
    [[ $(envval "$1" TESTHOST_NAME) != "$(envval "$2" TESTHOST_NAME)" ]] &&
    ! cmp -s "$1/root/etc/ssh/ssh_host_ed25519_key.pub" "$2/root/etc/ssh/ssh_host_ed25519_key.pub"
}
check "two hosts answer at once, each with its own name and host key" two_hosts_at_once "$A" "$B"
no_route_out() {
    local addr
    addr=$(envval "$1" SSHD_HOST)
    [[ $(in_host "$1" ip -4 route show) == "${addr%.*}.0/24 dev eth0 proto kernel scope link src $addr " ]]
}
check "a host has no route but its own link" no_route_out "$A"
no_clock_right() {
    # Read from the guest's init, never tried: a guest that could set the
    # clock would set the machine's.
    local bnd
    kth_dir_host "$1" || return 1
    bnd=$((16#$(awk '/^CapBnd:/ { print $2 }' "/proc/$(kth_leader_pid)/status")))
    (((bnd >> 25) & 1)) && return 1 # CAP_SYS_TIME
    (((bnd >> 12) & 1)) # CAP_NET_ADMIN, for ufw
}
check "the guest may manage its network but not the machine's clock" no_clock_right "$A"
sudo_with_password() {
    . "$2/../sshd/credentials.sh"
    [[ $(printf "%s\n" "$PW_SUDO" | in_host "$1" su -s /bin/sh kvt_sudo -c "sudo -S -p \"\" id -u") == 0 ]] &&
    grep -q "COMMAND=/usr/bin/id -u" "$(envval "$1" SSHD_SUDO_LOG)"
}
check "sudo with the account's password, logged to the sudo log" sudo_with_password "$A" "$HERE"
machine_time_untouched() {
    local before_zone
    before_zone=$(readlink /etc/localtime)
    in_host "$1" timedatectl set-timezone Asia/Seoul && in_host "$1" hostnamectl hostname renamed-host &&
        in_host "$1" timedatectl set-ntp true &&
        [[ $(in_host "$1" date +%Z) == KST && $(in_host "$1" hostname) == renamed-host ]] &&
        [[ $(in_host "$1" timedatectl show -p NTP --value) == yes ]] &&
        ! in_host "$1" timedatectl set-time "2001-01-01 00:00:00" 2>/dev/null &&
        [[ $(readlink /etc/localtime) == "$before_zone" && $(hostname) != renamed-host && $(date +%Y) != 2001 ]] &&
        in_host "$1" timedatectl set-timezone Etc/UTC && in_host "$1" hostnamectl hostname "$(envval "$1" TESTHOST_NAME)"
}
check "time zone, host name and NTP change inside the host; the machine's clock refuses" machine_time_untouched "$A"
check "MariaDB, nginx, Apache, PHP-FPM, fail2ban and cron run" \
    in_host "$A" systemctl is-active --quiet mariadb nginx apache2 php8.2-fpm fail2ban cron ssh
machine_never_banned() { # DIR
    local machine
    machine=$(envval "$1" SSHD_HOST)
    in_host "$1" fail2ban-client get sshd ignoreip | grep -qF -- "${machine%.2}.1"
}
check "fail2ban never bans the machine the tests connect from" machine_never_banned "$A"

# --- the command recorder ------------------------------------------------------------
marker="echo 'recorded $RANDOM' \"\$HOME\" | cat"
recorder_captures() {
    [[ $(ssh_to "$1" "$2") == "recorded "*" /home/kvt_key" ]] &&
    grep -qxF -- "$2" "$(envval "$1" TESTHOST_COMMAND_LOG)"
}
check "the recorder captures a command text exactly and runs it" recorder_captures "$A" "$marker"

# --- ufw inside, the machine's rules unchanged ---------------------------------------
ufw_inside() {
    in_host "$1" ufw allow 22/tcp >/dev/null && in_host "$1" ufw --force enable >/dev/null &&
    in_host "$1" ufw status | grep -q "Status: active" &&
    [[ $(ssh_to "$1" "echo still-reachable") == still-reachable ]] &&
    ! curl -s --max-time 3 -o /dev/null "http://$(envval "$1" SSHD_HOST)/"
}
check "ufw enables inside the host and filters its traffic" ufw_inside "$A"
machine_rules_unchanged() {
    [[ $(machine_rules 2>&1) == "$1" ]]
}
check "the machine's own firewall rules are unchanged" machine_rules_unchanged "$rules_before"

# --- a reboot ---------------------------------------------------------------------------
in_host "$A" sh -c 'echo kept >/root/survives-reboot; systemctl reboot' >/dev/null 2>&1
reboot_comes_back() {
    local i state
    for ((i = 0; i < 300; i++)); do
        # nspawn ends with 133 for a reboot; the launcher then boots the host again.
        if grep -qx 133 "$1/nspawn-status" 2>/dev/null &&
            state=$(in_host "$1" systemctl is-system-running 2>/dev/null) && [[ $state == running ]]; then
            [[ $(in_host "$1" cat /root/survives-reboot) == kept ]] &&
                in_host "$1" journalctl -q -b -1 -n 1 >/dev/null &&
                [[ $(ssh_to "$1" hostname) == "$(envval "$1" TESTHOST_NAME)" ]]
            return
        fi
        sleep 0.2
    done
    return 1
}
check "a reboot from inside brings the host back with its files" reboot_comes_back "$A"

# --- the local package repository ---------------------------------------------------
bash "$HERE/services.sh" "$B" http dns acme || fail "the stand-in services start" "services.sh failed"
repository_installs() {
    in_host "$1" apt-get update -q >/dev/null &&
    in_host "$1" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q kvt-app >/dev/null &&
    in_host "$1" dpkg-query -W -f="\${Status}\n" kvt-lib | grep -q "install ok installed" &&
    [[ $(in_host "$1" apt-cache madison kvt-hello | wc -l) == 2 ]]
}
check "the package repository installs a package with its dependency, and offers two versions" repository_installs "$B"
fixtures_and_echo() {
    in_host "$1" sh -c "cd /tmp && curl -sfO http://files.kovrane.test:8780/files/fixture.tar.gz &&
    curl -sf http://files.kovrane.test:8780/files/SHA256SUMS | grep fixture.tar.gz | sha256sum -c -" &&
    [[ $(in_host "$1" curl -sf http://echo.kovrane.test:8780/ip) == "$(envval "$1" SSHD_HOST)" ]]
}
check "the download fixtures come with matching checksums, and the echo answers the caller" fixtures_and_echo "$B"

# --- certbot with the ACME stand-in ---------------------------------------------------
certbot_with_acme() {
    in_host "$1" sh -c "printf \"server { listen 80; server_name site.kovrane.test; root /var/www/html; }\n\" \
    >/etc/nginx/sites-available/site && ln -sf ../sites-available/site /etc/nginx/sites-enabled/site &&
    systemctl reload nginx" &&
    in_host "$1" certbot --nginx -n --agree-tos --register-unsafely-without-email \
    --server https://acme.kovrane.test:14000/dir -d site.kovrane.test >/dev/null 2>&1 &&
    in_host "$1" sh -c "echo | openssl s_client -connect 127.0.0.1:443 -servername site.kovrane.test 2>/dev/null |
    openssl x509 -noout -subject -issuer" | tee /dev/stderr | grep -q "issuer=.*Pebble"
}
check "certbot obtains a certificate from the ACME stand-in for a site nginx serves" certbot_with_acme "$B"

# --- nothing left behind ----------------------------------------------------------------
bash "$HERE/stop.sh" "$A"
bash "$HERE/stop.sh" "$B"
nothing_left_behind() { # DIR N...
    local dir=$1 n
    shift
    for n; do
        ! ip netns list | grep -qE "^kovrane-th$n( |$)" && ! ip link show "kvth$n" 2>/dev/null &&
            ! grep -q "^kovrane-th$n " /proc/mounts && ! ls -d /sys/fs/cgroup/*/"kovrane-testhost-$n" 2>/dev/null &&
            [[ ! -e /run/systemd/nspawn/propagate/kovrane-th$n ]] || return 1
    done
    ! pgrep -f "$dir/"
}
check "stopping leaves no namespace, link, mount, cgroup folder, process or service" nothing_left_behind "$BASE" "$NA" "$NB"

[[ $failures -eq 0 ]] || { echo "$failures harness test(s) failed" >&2; exit 1; }
echo "test server harness: all tests passed"
