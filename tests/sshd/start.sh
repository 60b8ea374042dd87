#!/usr/bin/env bash
# start.sh DIR
#
# Starts a private OpenSSH sshd on 127.0.0.1 for the integration tests and
# writes what the tests need to know into DIR/env (see README.md).
#
# The daemon runs in its own mount namespace with copies of /etc and /home
# under DIR, so the test accounts, their passwords, root's password and the
# sudoers rules exist only for the daemon and the sessions it starts. The
# host's accounts are never modified.
#
# DIR is wiped and recreated on every run (after stopping a daemon previously
# started from it), so running this twice in a row is fine.
set -euo pipefail

SELF=$(readlink -f -- "${BASH_SOURCE[0]}")
HERE=${SELF%/*}
# shellcheck source=common.sh
. "$HERE/common.sh"

[[ $# -eq 1 && $1 != -* ]] || kvt_die "usage: ${0##*/} DIR"
kvt_need_root "$SELF" "$@"
umask 022

SSHD=/usr/sbin/sshd
[[ -x $SSHD ]] || kvt_die "$SSHD not found: install the openssh-server package"
for tool in sudo su unshare setsid mount useradd chpasswd visudo ssh-keygen realpath; do
    command -v "$tool" >/dev/null 2>&1 ||
        kvt_die "'$tool' not found in PATH: the project setup installs openssh-server, sudo and util-linux"
done

DIR=$(kvt_state_dir "$1")
[[ -d /home && -d /run ]] || kvt_die "/home and /run must exist (they are mount points for the private copies)"

# --- fresh state folder -----------------------------------------------------

if [[ -e $DIR ]]; then
    kvt_owned_dir "$DIR" ||
        kvt_die "$DIR exists and was not created by this harness; refusing to wipe it"
    kvt_stop_instance "$DIR"
    rm -rf --one-file-system -- "$DIR"
fi
mkdir -p -- "$DIR"
chmod 0755 "$DIR"
: >"$DIR/$KVT_MARKER"
cat /proc/sys/kernel/random/uuid >"$DIR/instance_id"

# root/ holds a copy of the host's shadow file, hence 0700. Processes in the
# namespace reach it through /etc and /home, so they do not need to traverse it.
mkdir -m 0700 "$DIR/root"
cp -a /etc "$DIR/root/etc"
mkdir -m 0755 "$DIR/root/home"
mkdir -p "$DIR/root/var/log"
for f in wtmp btmp lastlog faillog; do
    if [[ -f /var/log/$f ]]; then
        : >"$DIR/root/var/log/$f"
        chown --reference="/var/log/$f" "$DIR/root/var/log/$f"
        chmod --reference="/var/log/$f" "$DIR/root/var/log/$f"
    fi
done

# --- credentials --------------------------------------------------------------
# Read verbatim from here-documents so that quotes, backslashes and dollars are
# exactly what the tests get. None may contain a newline (DIR/env is
# line-based) or start/end with a space.

IFS= read -r PW_PASS <<'EOF'
p'a"s s\$ 비밀번호
EOF
IFS= read -r PW_SUDO <<'EOF'
수도 s'udo "pw" 2
EOF
IFS= read -r PW_NOPW <<'EOF'
nopw pass 3
EOF
IFS= read -r PW_KEY <<'EOF'
kvtKeyPass4
EOF
IFS= read -r PW_SU <<'EOF'
su user pass 5
EOF
IFS= read -r PW_ROOT <<'EOF'
r"oot's pw 루트 6
EOF
IFS= read -r PP_ED25519 <<'EOF'
ed25519 열쇠 암호 7
EOF
IFS= read -r PP_RSA <<'EOF'
rsa 열쇠 암호 8
EOF
IFS= read -r PP_ECDSA <<'EOF'
ecdsa 열쇠 암호 9
EOF

# --- keys ---------------------------------------------------------------------
# RSA generation dominates the start-up time, so all keys are made in parallel.

KEYS=$DIR/keys
mkdir -m 0700 "$KEYS"
keygen() { # FILE COMMENT PASSPHRASE TYPE-ARGS...
    local file=$1 comment=$2 pp=$3
    shift 3
    ssh-keygen -q "$@" -N "$pp" -C "$comment" -f "$file" </dev/null
}
keygen_pids=()
keygen "$KEYS/id_ed25519" kvt_key-ed25519 "" -t ed25519 & keygen_pids+=($!)
keygen "$KEYS/id_ed25519_pp" kvt_key-ed25519-pp "$PP_ED25519" -t ed25519 & keygen_pids+=($!)
keygen "$KEYS/id_rsa" kvt_key-rsa "" -t rsa -b 3072 & keygen_pids+=($!)
keygen "$KEYS/id_rsa_pp" kvt_key-rsa-pp "$PP_RSA" -t rsa -b 3072 & keygen_pids+=($!)
keygen "$KEYS/id_ecdsa" kvt_key-ecdsa "" -t ecdsa -b 256 & keygen_pids+=($!)
keygen "$KEYS/id_ecdsa_pp" kvt_key-ecdsa-pp "$PP_ECDSA" -t ecdsa -b 384 & keygen_pids+=($!)
keygen "$DIR/ssh_host_ed25519_key" kovrane-test-host "" -t ed25519 & keygen_pids+=($!)
keygen "$DIR/ssh_host_rsa_key" kovrane-test-host "" -t rsa -b 3072 & keygen_pids+=($!)
for p in "${keygen_pids[@]}"; do
    wait "$p" || kvt_die "ssh-keygen failed"
done
chmod 0600 "$KEYS"/id_ed25519 "$KEYS"/id_ed25519_pp "$KEYS"/id_rsa "$KEYS"/id_rsa_pp "$KEYS"/id_ecdsa "$KEYS"/id_ecdsa_pp

# --- accounts (inside the namespace, so they land in the copies) --------------

KVT_PW_PASS=$PW_PASS KVT_PW_SUDO=$PW_SUDO KVT_PW_NOPW=$PW_NOPW KVT_PW_KEY=$PW_KEY \
    KVT_PW_SU=$PW_SU KVT_PW_ROOT=$PW_ROOT \
    bash "$HERE/ns-exec.sh" "$DIR" bash "$HERE/accounts.sh" "$DIR" ||
    kvt_die "creating the test accounts failed"

# --- daemon -------------------------------------------------------------------

# Ports below the kernel's ephemeral range, so an outgoing connection can never
# hold the one we pick. Another process may still take it before sshd binds;
# that shows up as a bind error and we try another port.
pick_port() {
    local used="" port i
    if command -v ss >/dev/null 2>&1; then
        used=$(ss -Htln 2>/dev/null | awk '{ n = split($4, a, ":"); print a[n] }')
    fi
    for ((i = 0; i < 500; i++)); do
        port=$((20000 + RANDOM % 12768))
        grep -qx -- "$port" <<<"$used" && continue
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
        printf '%s\n' "$port"
        return 0
    done
    kvt_die "found no free TCP port in 20000-32767"
}

write_config() { # PORT
    cat >"$DIR/sshd_config" <<EOF
# Generated by tests/sshd/start.sh for one run of the integration tests.
Port $1
ListenAddress 127.0.0.1
HostKey $DIR/ssh_host_ed25519_key
HostKey $DIR/ssh_host_rsa_key
PidFile $DIR/sshd.pid
UsePAM yes
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication yes
AuthorizedKeysFile .ssh/authorized_keys
# As Debian's and Ubuntu's stock configuration: clients may choose their locale.
AcceptEnv LANG LC_*
PermitRootLogin no
# kvt_chpw is not created here: the test that changes an account's password
# creates it, logs in with the new password and deletes it again.
AllowUsers kvt_pass kvt_sudo kvt_nopw kvt_key kvt_su kvt_chpw
MaxStartups 100:30:200
MaxSessions 100
LogLevel VERBOSE
Subsystem sftp internal-sftp
# No AcceptEnv line: without one sshd accepts no environment from clients.
PrintMotd no
PrintLastLog no
StrictModes yes
EOF
}

# True once the daemon holds the port: sshd writes its pidfile only after the
# listening socket is bound, and a banner proves it is an SSH server answering.
daemon_ready() { # PORT
    local pid banner
    [[ -s $DIR/sshd.pid ]] || return 1
    pid=$(<"$DIR/sshd.pid")
    [[ $pid =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null || return 1
    # shellcheck disable=SC2016 # expanded by the inner bash
    banner=$(timeout 3 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" && IFS= read -r line <&3 && printf "%s" "$line"' _ "$1" 2>/dev/null) || return 1
    [[ $banner == SSH-2.0-* ]]
}

started=""
for _ in 1 2 3 4 5; do
    PORT=$(pick_port)
    write_config "$PORT"
    rm -f "$DIR/sshd.pid"
    # -D keeps sshd in the foreground of this launcher so a start-up failure is
    # seen as the launcher exiting. setsid detaches it from our terminal and
    # process group; -w keeps the launcher pid alive for exactly as long as
    # sshd, even if setsid had to fork.
    setsid -w bash "$HERE/ns-exec.sh" "$DIR" "$SSHD" -D -f "$DIR/sshd_config" -E "$DIR/sshd.log" \
        </dev/null >>"$DIR/launch.log" 2>&1 &
    launcher=$!
    failure="sshd did not start listening on 127.0.0.1 within 10 s"
    for ((i = 0; i < 100; i++)); do
        if daemon_ready "$PORT"; then
            started=yes
            break
        fi
        if ! kill -0 "$launcher" 2>/dev/null; then
            failure="sshd exited during start-up"
            break
        fi
        sleep 0.1
    done
    [[ -n $started ]] && break
    kill -TERM "$launcher" 2>/dev/null || true
    kvt_stop_instance "$DIR"
    if grep -qE 'Bind to port .* failed|Cannot bind any address' "$DIR/sshd.log" 2>/dev/null; then
        kvt_log "port $PORT was taken, trying another"
        : >"$DIR/sshd.log"
        continue
    fi
    break
done
if [[ -z $started ]]; then
    {
        echo "--- $DIR/launch.log"
        tail -n 20 "$DIR/launch.log" 2>/dev/null || true
        echo "--- $DIR/sshd.log"
        tail -n 20 "$DIR/sshd.log" 2>/dev/null || true
    } >&2
    kvt_die "$failure"
fi

SSHD_PID=$(<"$DIR/sshd.pid")
NS=$(readlink "/proc/$SSHD_PID/ns/mnt")
[[ $NS != "$(readlink /proc/self/ns/mnt)" ]] || {
    kvt_stop_instance "$DIR"
    kvt_die "sshd is not in a private mount namespace"
}
printf '%s\n' "$NS" >"$DIR/ns_mnt"
# sshd creates its log 0600; tests running as a normal user read it too.
chmod 0644 "$DIR/sshd.log"

# --- what the tests read ------------------------------------------------------

{
    printf '[127.0.0.1]:%s %s\n' "$PORT" "$(cut -d' ' -f1,2 "$DIR/ssh_host_ed25519_key.pub")"
    printf '[127.0.0.1]:%s %s\n' "$PORT" "$(cut -d' ' -f1,2 "$DIR/ssh_host_rsa_key.pub")"
} >"$DIR/known_hosts"

fingerprint() { ssh-keygen -l -E sha256 -f "$1" | awk '{ print $2 }'; }

env_lines=(
    "SSHD_HOST=127.0.0.1"
    "SSHD_PORT=$PORT"
    "SSHD_PID=$SSHD_PID"
    "NS_PID=$SSHD_PID"
    "SSHD_DIR=$DIR"
    "SSHD_CONFIG=$DIR/sshd_config"
    "SSHD_LOG=$DIR/sshd.log"
    "SSHD_SUDO_LOG=$DIR/sudo.log"
    "SSHD_KNOWN_HOSTS=$DIR/known_hosts"
    "SSHD_HOSTKEY_ED25519_PUB=$DIR/ssh_host_ed25519_key.pub"
    "SSHD_HOSTKEY_ED25519_SHA256=$(fingerprint "$DIR/ssh_host_ed25519_key.pub")"
    "SSHD_HOSTKEY_RSA_PUB=$DIR/ssh_host_rsa_key.pub"
    "SSHD_HOSTKEY_RSA_SHA256=$(fingerprint "$DIR/ssh_host_rsa_key.pub")"
    "PASS_USER=kvt_pass"
    "PASS_PASSWORD=$PW_PASS"
    "SUDO_USER=kvt_sudo"
    "SUDO_PASSWORD=$PW_SUDO"
    "NOPW_USER=kvt_nopw"
    "NOPW_PASSWORD=$PW_NOPW"
    "KEY_USER=kvt_key"
    "KEY_PASSWORD=$PW_KEY"
    "KEY_ED25519=$KEYS/id_ed25519"
    "KEY_ED25519_PP=$KEYS/id_ed25519_pp"
    "KEY_ED25519_PASSPHRASE=$PP_ED25519"
    "KEY_RSA=$KEYS/id_rsa"
    "KEY_RSA_PP=$KEYS/id_rsa_pp"
    "KEY_RSA_PASSPHRASE=$PP_RSA"
    "KEY_ECDSA=$KEYS/id_ecdsa"
    "KEY_ECDSA_PP=$KEYS/id_ecdsa_pp"
    "KEY_ECDSA_PASSPHRASE=$PP_ECDSA"
    "SU_USER=kvt_su"
    "SU_PASSWORD=$PW_SU"
    "ROOT_PASSWORD=$PW_ROOT"
)
for line in "${env_lines[@]}"; do
    [[ $line != *$'\n'* ]] || kvt_die "env value with a newline: ${line%%=*}"
done
printf '%s\n' "${env_lines[@]}" >"$DIR/env.tmp"
chmod 0600 "$DIR/env.tmp"

# A developer who ran us through sudo runs the tests as himself: give him the
# private keys and the env file (both must stay private to him).
if [[ -n ${SUDO_UID:-} && ${SUDO_UID} != 0 ]]; then
    chown -R "$SUDO_UID:${SUDO_GID:-$SUDO_UID}" "$KEYS" "$DIR/env.tmp" "$DIR/known_hosts"
fi
mv -f "$DIR/env.tmp" "$DIR/env"

printf 'test sshd listening on 127.0.0.1:%s (pid %s); details in %s\n' "$PORT" "$SSHD_PID" "$DIR/env"
