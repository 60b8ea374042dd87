#!/bin/bash
# Runs inside the new image's root (chroot) once, at build time. Everything
# that differs per host (host keys, machine id, address, name servers) is
# written by start.sh when a host boots.
set -euo pipefail
src=/tmp/kovrane-image
. "$src/credentials.sh"

# --- locales and time ----------------------------------------------------------
sed -i -E 's/^# *(en_US.UTF-8 UTF-8|ko_KR.UTF-8 UTF-8)/\1/' /etc/locale.gen
locale-gen >/dev/null
echo 'LANG=en_US.UTF-8' >/etc/default/locale
ln -sf /usr/share/zoneinfo/Etc/UTC /etc/localtime
echo Etc/UTC >/etc/timezone

# --- identity: per host, never baked in ----------------------------------------
rm -f /etc/ssh/ssh_host_*
: >/etc/machine-id
rm -f /var/lib/dbus/machine-id
echo kovrane-testhost >/etc/hostname
printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' >/etc/hosts
rm -f /etc/resolv.conf
: >/etc/resolv.conf

# The image has no way to the archive: apt looks at the harness's local
# package repository only (the name resolves to the machine's end of the link).
rm -f /etc/apt/sources.list /etc/apt/sources.list.d/*
cat >/etc/apt/sources.list.d/kovrane-test.list <<'EOF'
deb [trusted=yes] http://repo.kovrane.test:8780/debian ./
EOF
apt-get clean
rm -rf /var/lib/apt/lists/*

# --- accounts --------------------------------------------------------------------
for user in kvt_pass kvt_sudo kvt_nopw kvt_key kvt_su; do
    useradd --create-home --home-dir "/home/$user" --shell /bin/bash \
        --comment "Kovrane test account" "$user"
done
{
    printf 'kvt_pass:%s\n' "$PW_PASS"
    printf 'kvt_sudo:%s\n' "$PW_SUDO"
    printf 'kvt_nopw:%s\n' "$PW_NOPW"
    printf 'kvt_key:%s\n' "$PW_KEY"
    printf 'kvt_su:%s\n' "$PW_SU"
    printf 'root:%s\n' "$PW_ROOT"
} | chpasswd
install -d -m 0700 -o kvt_key -g kvt_key /home/kvt_key/.ssh

install -d -m 0755 /var/log/kovrane
cat >/etc/sudoers.d/kovrane-test <<'EOF'
# Kovrane test accounts. sudo's log is a plain file so tests can read every
# command line that went through sudo.
Defaults !mail_badpass, !mail_no_user, !mail_no_host, !mail_no_perms
Defaults lecture=never, logfile=/var/log/kovrane/sudo.log
kvt_sudo ALL=(ALL:ALL) ALL
kvt_nopw ALL=(ALL:ALL) NOPASSWD: ALL
EOF
chmod 0440 /etc/sudoers.d/kovrane-test
visudo -c -q

# --- sshd and the command recorder ------------------------------------------------
install -D -m 0755 "$src/record-command" /usr/local/libexec/kovrane-record-command
# Every account appends to the recorder's log; only root reads it.
: >/var/log/kovrane/commands.log
chmod 0622 /var/log/kovrane/commands.log
cat >/etc/ssh/sshd_config.d/kovrane-test.conf <<'EOF'
# Kovrane test server. ForceCommand runs the recorder, which logs the client's
# command text and then runs it (or a login shell) as sshd would.
ForceCommand /usr/local/libexec/kovrane-record-command
PasswordAuthentication yes
KbdInteractiveAuthentication no
PermitRootLogin no
MaxStartups 100:30:200
MaxSessions 100
LogLevel VERBOSE
PrintMotd no
PrintLastLog no
UseDNS no
EOF
# The motd is printed by PAM for every pty session; it would mix into the output tests parse.
sed -i -E 's/^([[:space:]]*session[[:space:]].*pam_motd\.so.*)$/# \1/' /etc/pam.d/sshd

# --- services ----------------------------------------------------------------------
# nginx keeps port 80; Apache moves to 8080 so both run at once.
sed -i -E 's/^Listen 80$/Listen 8080/' /etc/apache2/ports.conf
sed -i -E 's/<VirtualHost \*:80>/<VirtualHost *:8080>/' /etc/apache2/sites-available/000-default.conf

# Debian 12 logs to the journal only; fail2ban's sshd jail must read it there.
cat >/etc/fail2ban/jail.d/kovrane-test.local <<'EOF'
[sshd]
backend = systemd
EOF
# rsyslog is installed but off, as on a fresh Debian 12; start.sh --rsyslog turns it on.
systemctl disable rsyslog.service >/dev/null 2>&1 || true
rm -f /etc/systemd/system/syslog.service
install -d -m 2755 -g systemd-journal /var/log/journal

# timesyncd refuses to run in a container, so set-ntp would change nothing.
# It runs here without the right to set the clock (nspawn keeps that from the
# guest) and without a way to any time server: it only makes NTP switchable.
mkdir -p /etc/systemd/system/systemd-timesyncd.service.d
cat >/etc/systemd/system/systemd-timesyncd.service.d/kovrane-test.conf <<'EOF'
[Unit]
ConditionVirtualization=
EOF

# Background jobs that would only add noise (and apt runs that cannot reach anything).
for unit in apt-daily.timer apt-daily-upgrade.timer man-db.timer e2scrub_all.timer \
    fstrim.timer e2scrub_reap.service; do
    systemctl disable "$unit" >/dev/null 2>&1 || true
done
# The console getty would wait on a terminal nobody reads.
systemctl mask console-getty.service >/dev/null 2>&1 || true
