#!/usr/bin/env bash
# selfcheck.sh DIR
#
# Checks by hand, with the stock OpenSSH client, that an instance started by
# start.sh DIR offers what the integration tests rely on. Not part of the test
# suite; run it after changing the harness. Needs root for the nsenter checks.
set -uo pipefail

[[ $# -eq 1 ]] || { echo "usage: ${0##*/} DIR" >&2; exit 2; }
DIR=$(realpath -- "$1")
[[ -r $DIR/env ]] || { echo "no $DIR/env: run start.sh first" >&2; exit 2; }

declare -A E
while IFS= read -r line; do
    E[${line%%=*}]=${line#*=}
done <"$DIR/env"

passed=0
failed=0
ok() { passed=$((passed + 1)); printf 'ok    %s\n' "$1"; }
bad() { failed=$((failed + 1)); printf 'FAIL  %s\n' "$1"; [[ -z ${2:-} ]] || printf '      %s\n' "$2"; }
check() { # NAME EXPECTED ACTUAL
    if [[ $3 == "$2" ]]; then ok "$1"; else bad "$1" "expected [$2], got [$3]"; fi
}

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
# ssh asks for passwords and passphrases through this program; it answers with
# whatever the caller put in KVT_SECRET, so no secret lands on a command line.
cat >"$TMP/askpass" <<'EOF'
#!/bin/sh
printf '%s\n' "$KVT_SECRET"
EOF
chmod 0700 "$TMP/askpass"

SSH_OPTS=(-F /dev/null -p "${E[SSHD_PORT]}"
    -o UserKnownHostsFile="${E[SSHD_KNOWN_HOSTS]}" -o StrictHostKeyChecking=yes
    -o IdentitiesOnly=yes -o IdentityAgent=none -o NumberOfPasswordPrompts=1
    -o ConnectTimeout=10 -o LogLevel=ERROR)

# ssh_as SECRET USER AUTH REMOTE-COMMAND [ssh options...] runs ssh with the
# secret offered through askpass; setsid keeps ssh away from any terminal we
# might have.
ssh_as() {
    local secret=$1 user=$2 auth=$3 cmd=$4
    shift 4
    KVT_SECRET=$secret SSH_ASKPASS="$TMP/askpass" SSH_ASKPASS_REQUIRE=force DISPLAY=none \
        setsid -w ssh "${SSH_OPTS[@]}" -o PreferredAuthentications="$auth" "$@" "$user@${E[SSHD_HOST]}" "$cmd"
}

echo "== host /etc before"
host_shadow=$(sha256sum /etc/shadow /etc/passwd /etc/group /etc/gshadow /etc/sudoers 2>/dev/null)

echo "== key logins"
check "ed25519 key" kvt_key "$(ssh_as '' kvt_key publickey 'id -un' -i "${E[KEY_ED25519]}" </dev/null 2>&1)"
check "ed25519 key with passphrase" kvt_key \
    "$(ssh_as "${E[KEY_ED25519_PASSPHRASE]}" kvt_key publickey 'id -un' -i "${E[KEY_ED25519_PP]}" </dev/null 2>&1)"
check "rsa key" kvt_key "$(ssh_as '' kvt_key publickey 'id -un' -i "${E[KEY_RSA]}" </dev/null 2>&1)"
check "rsa key with passphrase" kvt_key \
    "$(ssh_as "${E[KEY_RSA_PASSPHRASE]}" kvt_key publickey 'id -un' -i "${E[KEY_RSA_PP]}" </dev/null 2>&1)"
if ssh_as 'wrong passphrase' kvt_key publickey 'true' -i "${E[KEY_RSA_PP]}" </dev/null >/dev/null 2>&1; then
    bad "wrong passphrase is refused"
else ok "wrong passphrase is refused"; fi

echo "== password logins"
check "kvt_pass password" kvt_pass "$(ssh_as "${E[PASS_PASSWORD]}" kvt_pass password 'id -un' </dev/null 2>&1)"
check "kvt_key password" kvt_key "$(ssh_as "${E[KEY_PASSWORD]}" kvt_key password 'id -un' </dev/null 2>&1)"
check "kvt_nopw password" kvt_nopw "$(ssh_as "${E[NOPW_PASSWORD]}" kvt_nopw password 'id -un' </dev/null 2>&1)"
if ssh_as "${E[PASS_PASSWORD]}x" kvt_pass password 'true' </dev/null >/dev/null 2>&1; then
    bad "wrong password is refused"
else ok "wrong password is refused"; fi
if ssh_as "${E[KEY_PASSWORD]}" kvt_key publickey,password true -o PubkeyAuthentication=no </dev/null >/dev/null 2>&1 &&
    ! ssh_as '' kvt_pass publickey 'true' -i "${E[KEY_ED25519]}" </dev/null >/dev/null 2>&1; then
    ok "keys are only for kvt_key"
else bad "keys are only for kvt_key"; fi

echo "== sudo"
out=$(printf '%s\n' "${E[SUDO_PASSWORD]}" |
    ssh_as "${E[SUDO_PASSWORD]}" kvt_sudo password 'sudo -S -p X id -u' 2>"$TMP/err")
check "kvt_sudo: sudo -S reads the password" 0 "$out"
check "kvt_sudo: prompt is exactly what -p asked for" X "$(cat "$TMP/err")"
out=$(ssh_as "${E[SUDO_PASSWORD]}" kvt_sudo password 'sudo -n true; echo $?' </dev/null 2>/dev/null)
check "kvt_sudo: sudo -n needs the password" 1 "$out"
out=$(printf 'wrong\n' | ssh_as "${E[SUDO_PASSWORD]}" kvt_sudo password 'sudo -S -p "" true; echo $?' 2>/dev/null)
check "kvt_sudo: wrong sudo password is refused" 1 "$out"
out=$(ssh_as "${E[NOPW_PASSWORD]}" kvt_nopw password 'sudo -n id -u' </dev/null 2>&1)
check "kvt_nopw: sudo -n works" 0 "$out"
out=$(printf '%s\n' "${E[PASS_PASSWORD]}" |
    ssh_as "${E[PASS_PASSWORD]}" kvt_pass password 'sudo -S -p "" true; echo $?' 2>/dev/null)
check "kvt_pass: no sudo" 1 "$out"

echo "== su"
out=$(printf '%s\n' "${E[ROOT_PASSWORD]}" |
    ssh_as "${E[SU_PASSWORD]}" kvt_su password 'su -c "id -u" root' 2>/dev/null)
check "kvt_su: su -c with root's password, no tty" 0 "$out"
out=$(printf 'wrong\n' | ssh_as "${E[SU_PASSWORD]}" kvt_su password 'su -c "id -u" root; echo $?' 2>/dev/null)
check "kvt_su: wrong root password is refused" 1 "$out"
out=$(nsenter -t "${E[NS_PID]}" -m -- su kvt_su -c "printf '%s\n' \"\$1\" | su -c 'id -u' root" _ "${E[ROOT_PASSWORD]}" 2>/dev/null)
check "kvt_su: su -c via nsenter" 0 "$out"

# Over a pty the password has to be typed after the prompt shows up: su
# flushes pending input when it turns echo off.
coproc SUPTY { ssh_as "${E[SU_PASSWORD]}" kvt_su password 'su -c "id -u" root; exit' -tt 2>&1; }
su_pid=$SUPTY_PID
# Coproc fds are not inherited by subshells; keep copies that are.
exec {pty_out}<&"${SUPTY[0]}" {pty_in}>&"${SUPTY[1]}"
prompt=""
while IFS= read -r -d ':' -t 15 chunk <&"$pty_out"; do
    prompt+=$chunk
    [[ $prompt == *Password ]] && break
done
if [[ $prompt == *Password ]]; then
    printf '%s\r' "${E[ROOT_PASSWORD]}" >&"$pty_in"
    rest=$(timeout 15 cat <&"$pty_out" | tr -d '\r')
    if grep -qx ' *0' <<<"$rest"; then ok "kvt_su: su -c over ssh -tt"; else bad "kvt_su: su -c over ssh -tt" "output: $rest"; fi
else
    bad "kvt_su: su -c over ssh -tt" "no password prompt: $prompt"
fi
exec {pty_out}<&- {pty_in}>&-
wait "$su_pid" 2>/dev/null

echo "== namespace"
out=$(ssh_as "${E[NOPW_PASSWORD]}" kvt_nopw password 'sudo -n sh -c "umask 077; echo secret > /etc/kvt-selfcheck"' </dev/null 2>&1)
check "root-owned file written through sudo" "" "$out"
check "file visible with nsenter" "root 600 secret" \
    "$(nsenter -t "${E[NS_PID]}" -m -- sh -c 'stat -c "%U %a" /etc/kvt-selfcheck | tr "\n" " "; cat /etc/kvt-selfcheck' 2>&1)"
if [[ -e /etc/kvt-selfcheck ]]; then bad "file is not on the host's /etc"; else ok "file is not on the host's /etc"; fi
nsenter -t "${E[NS_PID]}" -m -- rm -f /etc/kvt-selfcheck
if getent passwd kvt_pass >/dev/null; then bad "test accounts unknown to the host"; else ok "test accounts unknown to the host"; fi
check "host /etc/shadow, passwd, group, gshadow, sudoers unchanged" "$host_shadow" \
    "$(sha256sum /etc/shadow /etc/passwd /etc/group /etc/gshadow /etc/sudoers 2>/dev/null)"

echo "== sftp"
printf 'pwd\nput %s/env up.txt\nls -l up.txt\nrm up.txt\n' "$TMP" >"$TMP/batch"
: >"$TMP/env"
if KVT_SECRET='' SSH_ASKPASS="$TMP/askpass" SSH_ASKPASS_REQUIRE=force setsid -w \
    sftp -q -b "$TMP/batch" "${SSH_OPTS[@]/#-p/-P}" -i "${E[KEY_ED25519]}" "kvt_key@${E[SSHD_HOST]}" >/dev/null 2>&1; then
    ok "sftp subsystem"
else bad "sftp subsystem"; fi

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
