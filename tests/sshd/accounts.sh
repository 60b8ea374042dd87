#!/usr/bin/env bash
# accounts.sh DIR
#
# Creates the test accounts. Run by start.sh through ns-exec.sh, so /etc and
# /home are already the instance's private copies; the real tools (useradd,
# chpasswd) are used so the result is exactly what a real server would have.
# Passwords arrive in KVT_PW_* variables, never on a command line.
set -euo pipefail

DIR=$1
HERE=$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")
# shellcheck source=common.sh
. "$HERE/common.sh"

# Refuse to run against the host's own /etc: being in a different mount
# namespace than pid 1 is what makes these edits private.
[[ $(readlink /proc/self/ns/mnt) != "$(readlink /proc/1/ns/mnt)" ]] ||
    kvt_die "not inside the test namespace; refusing to create accounts"
[[ $(stat -c %d:%i /etc) == $(stat -c %d:%i "$DIR/root/etc") ]] ||
    kvt_die "/etc is not the instance copy; refusing to create accounts"

for user in kvt_pass kvt_sudo kvt_nopw kvt_key kvt_su; do
    if getent passwd "$user" >/dev/null; then
        kvt_die "account $user already exists in the copied /etc (is it a real account on this host?)"
    fi
    useradd --create-home --home-dir "/home/$user" --shell /bin/bash \
        --comment "Kovrane test account" "$user"
done

# chpasswd reads "name:password" lines and splits at the first colon, so the
# passwords may hold anything but a newline.
{
    printf 'kvt_pass:%s\n' "$KVT_PW_PASS"
    printf 'kvt_sudo:%s\n' "$KVT_PW_SUDO"
    printf 'kvt_nopw:%s\n' "$KVT_PW_NOPW"
    printf 'kvt_key:%s\n' "$KVT_PW_KEY"
    printf 'kvt_su:%s\n' "$KVT_PW_SU"
    printf 'root:%s\n' "$KVT_PW_ROOT"
} | chpasswd

# StrictModes: the home dir, ~/.ssh and the keys file must not be writable by
# anybody but the owner.
home=/home/kvt_key
install -d -m 0700 -o kvt_key -g "$(id -g kvt_key)" "$home/.ssh"
cat "$DIR"/keys/id_ed25519.pub "$DIR"/keys/id_ed25519_pp.pub \
    "$DIR"/keys/id_rsa.pub "$DIR"/keys/id_rsa_pp.pub \
    "$DIR"/keys/id_ecdsa.pub "$DIR"/keys/id_ecdsa_pp.pub >"$home/.ssh/authorized_keys"
chown "kvt_key:$(id -g kvt_key)" "$home/.ssh/authorized_keys"
chmod 0600 "$home/.ssh/authorized_keys"
chmod go-w "$home"

# lecture=never: the first-use lecture would be mixed into the output the
# tests parse, and sudo would record it under /var/lib/sudo on the host.
# Mail is off because sudo mails root about refused users through the host's
# MTA, if it has one.
cat >/etc/sudoers.d/kovrane-test <<EOF
# Kovrane integration test accounts; this file exists only in the test
# sshd's private /etc.
User_Alias KVT_TEST_USERS = kvt_pass, kvt_sudo, kvt_nopw, kvt_key, kvt_su
Defaults !mail_badpass, !mail_no_user, !mail_no_host, !mail_no_perms
Defaults:KVT_TEST_USERS lecture=never, !requiretty, logfile=$DIR/sudo.log
kvt_sudo ALL=(ALL:ALL) ALL
kvt_nopw ALL=(ALL:ALL) NOPASSWD: ALL
EOF
chmod 0440 /etc/sudoers.d/kovrane-test
visudo -c -q || kvt_die "sudoers in the copied /etc do not parse"

# sudo complains on stderr when it cannot resolve the host name, which would
# pollute the stderr the tests look at.
host=$(hostname)
if ! getent hosts "$host" >/dev/null 2>&1; then
    printf '127.0.1.1\t%s\n' "$host" >>/etc/hosts
fi

# The motd is printed by PAM for every pty session; PrintMotd no in
# sshd_config does not cover it.
sed -i -E 's/^([[:space:]]*session[[:space:]].*pam_motd\.so.*)$/# \1/' /etc/pam.d/sshd
