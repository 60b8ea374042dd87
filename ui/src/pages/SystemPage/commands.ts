// The System page's command texts. Values the operator typed enter only after
// their check and as single-quoted words; every change prints how it ended
// (the marked runner adds the marker) and reports what went wrong.
import { aptGet, taskScript } from '../../lib/pure/jobScript';
import { shellQuote } from '../../lib/pure/quote';
import { DEFAULT_BACKUP_DIR } from '../../lib/pure/rootFileCommand';

/** Where earlier versions of files this page rewrites are kept. */
export const BACKUP_DIR = DEFAULT_BACKUP_DIR;

/** Each probe stands alone: one that fails leaves the others' sections intact. */
const OVERVIEW_PROBES: [string, string][] = [
  ['HOST', 'hostname'],
  ['IP', "hostname -I 2>/dev/null | awk '{print $1}'"],
  ['OS', "grep PRETTY_NAME /etc/os-release 2>/dev/null | cut -d'\"' -f2 || uname -o"],
  ['KERNEL', 'uname -r'],
  ['ARCH', 'uname -m'],
  // timedated's answer first: /etc/timezone is not always rewritten on a change.
  [
    'TZ',
    'tz=$(timedatectl show --property=Timezone --value 2>/dev/null); [ -n "$tz" ] || tz=$(readlink /etc/localtime 2>/dev/null | sed \'s|^.*zoneinfo/||\'); [ -n "$tz" ] || tz=$(cat /etc/timezone 2>/dev/null); echo "${tz:-Unknown}"',
  ],
  ['TIME', "date '+%Y-%m-%d %H:%M:%S'"],
  ['NTP', "timedatectl show --property=NTP --value 2>/dev/null || echo 'no'"],
  ['NTPSYNC', "timedatectl show --property=NTPSynchronized --value 2>/dev/null || echo 'no'"],
  ['INTIP', "hostname -I 2>/dev/null | awk '{print $1}'"],
  ['GW', "ip route 2>/dev/null | grep default | awk '{print $3}' | head -1"],
  ['DNS', "grep '^nameserver' /etc/resolv.conf 2>/dev/null | awk '{print $2}' | tr '\\n' ',' | sed 's/,$//'"],
  ['SWAP', "free -m | grep Swap | awk '{print $2, $3}'"],
  ['BOOT', "who -b 2>/dev/null | awk '{print $3, $4}'"],
  ['UPD', "apt list --upgradable 2>/dev/null | grep -c upgradable || echo '0'"],
  // Installed is not enabled: the periodic setting decides whether upgrades run.
  [
    'AUTO',
    "dpkg-query -W -f='${db:Status-Abbrev}' unattended-upgrades 2>/dev/null | grep -q '^.i' && apt-config dump 2>/dev/null | grep -q '^APT::Periodic::Unattended-Upgrade \"1\";' && echo 'yes' || echo 'no'",
  ],
];

export const OVERVIEW_COMMAND = [...OVERVIEW_PROBES.flatMap(([name, probe]) => [`echo '::${name}::'`, probe]), "echo '::END::'"].join('\n');

/** The hosts file as Base64, so its exact bytes survive the output cleaning; "::OK::" only when the read worked. */
export const HOSTS_READ_COMMAND = "echo '::HOSTS::'; base64 -w0 /etc/hosts && echo && echo '::OK::'; echo '::END::'";

/** The public address from an address-echo service (a URL checked by the caller). */
export function publicIpCommand(service: string): string {
  return `curl -s --connect-timeout 3 ${shellQuote(service)} 2>/dev/null || echo 'N/A'`;
}

function stampOf(now: Date): string {
  return now.toISOString().replace(/[-:]/g, '').replace(/\..*$/, '');
}

function backup(path: string, now: Date): string {
  const name = `${path.replace(/^\//, '').replace(/\//g, '_')}.${stampOf(now)}`;
  return `mkdir -p -m 700 ${BACKUP_DIR} && cp -p ${path} ${BACKUP_DIR}/${name}`;
}

/**
 * A checked host name; the 127.0.1.1 line of /etc/hosts follows in the same
 * run (the old name's words replaced, or the line added), so sudo keeps
 * resolving the host. On failure the hosts file is put back.
 */
export function hostnameCommand(name: string, now = new Date()): string {
  return [
    '(',
    `new=${shellQuote(name)}`,
    'old=$(hostname)',
    `${backup('/etc/hosts', now)} || exit 1`,
    `saved=${BACKUP_DIR}/etc_hosts.${stampOf(now)}`,
    't=$(mktemp) || exit 1',
    'awk -v old="$old" -v new="$new" \'$1 == "127.0.1.1" { for (i = 2; i <= NF; i++) if ($i == old) $i = new; for (i = 2; i <= NF; i++) if ($i == new) found = 1 } { print } END { if (!found) print "127.0.1.1\\t" new }\' /etc/hosts >"$t" && cat "$t" >/etc/hosts',
    'rc=$?; rm -f "$t"; [ $rc -eq 0 ] || exit $rc',
    'if command -v hostnamectl >/dev/null 2>&1; then hostnamectl set-hostname "$new"; else hostname "$new" && printf \'%s\\n\' "$new" >/etc/hostname; fi',
    'rc=$?',
    'if [ $rc -ne 0 ]; then cat "$saved" >/etc/hosts; exit $rc; fi',
    ') 2>&1',
  ].join('\n');
}

export function timezoneCommand(zone: string): string {
  return `timedatectl set-timezone ${shellQuote(zone)} 2>&1`;
}

/**
 * timedated applies the switch a moment later: the change counts once it reads
 * back. Switching off reads "yes" until the time service has stopped, which
 * takes seconds when it is waiting on a name lookup, so it is given 20.
 */
export function ntpCommand(on: boolean): string {
  const want = on ? 'yes' : 'no';
  return [
    '(',
    `timedatectl set-ntp ${on ? 'true' : 'false'} || exit 1`,
    `i=0; while [ $i -lt 40 ]; do [ "$(timedatectl show --property=NTP --value)" = ${want} ] && exit 0; sleep 0.5; i=$((i + 1)); done`,
    "echo 'NTP 설정이 적용되지 않았습니다'; exit 1",
    ') 2>&1',
  ].join('\n');
}

export const MANAGED_WARNING = 'KOVRANE_RESOLV_MANAGED';

/**
 * Replaces only the nameserver lines of resolv.conf (search and options stay),
 * after a backup (a missing file is made with them). A link (a resolver
 * service's stub) is not written through;
 * a file a service generated is written, with a warning line.
 */
export function dnsCommand(servers: readonly string[], now = new Date()): string {
  return [
    '(',
    'f=/etc/resolv.conf',
    'if [ -L "$f" ]; then echo "$f: $(readlink "$f") — 리졸버 서비스가 관리하는 링크이므로 바꾸지 않았습니다"; exit 1; fi',
    `if [ -e "$f" ]; then ${backup('/etc/resolv.conf', now)} || exit 1; fi`,
    't=$(mktemp) || exit 1',
    // A missing file is made with the servers alone; a file awk cannot read is never replaced by less.
    'if [ -e "$f" ]; then src=$f; else src=/dev/null; fi',
    `awk -v servers=${shellQuote(servers.join(' '))} 'BEGIN { n = split(servers, s, " ") } /^[[:space:]]*nameserver([[:space:]]|$)/ { if (!done) for (i = 1; i <= n; i++) print "nameserver " s[i]; done = 1; next } { print } END { if (!done) for (i = 1; i <= n; i++) print "nameserver " s[i] }' "$src" >"$t" || { rm -f "$t"; exit 1; }`,
    'grep -q "^nameserver " "$t" || { rm -f "$t"; echo "새 resolv.conf를 만들지 못했습니다"; exit 1; }',
    'cat "$t" >"$f"; rc=$?; rm -f "$t"; [ $rc -eq 0 ] || exit $rc',
    `grep -qiE '^#.*(generated|do not edit|resolvconf|networkmanager)' "$f" && echo ${MANAGED_WARNING}`,
    'exit 0',
    ') 2>&1',
  ].join('\n');
}

/** Swap in use (KB) must fit into available memory with this much to spare before swap goes off. */
const MEMORY_MARGIN_KB = 131072;
/** Disk left free after a new swap file. */
const DISK_MARGIN_KB = 1048576;

function memoryCheck(usedExpr: string): string {
  return [
    `used=${usedExpr}`,
    "avail=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)",
    `if [ "\${used:-0}" -gt 0 ] && [ $((used + ${MEMORY_MARGIN_KB})) -gt "$avail" ]; then echo "메모리가 부족해 스왑을 끌 수 없습니다: 스왑 사용 $((used / 1024))MB, 사용 가능 메모리 $((avail / 1024))MB"; exit 1; fi`,
  ].join('\n');
}

/**
 * Creates or replaces /swapfile (and only it): the new file is made beside
 * the old one after checks of memory and disk space; the old one goes only
 * once the new one is on, and comes back when anything fails.
 */
export function swapCreateCommand(gigabytes: number): string {
  if (!Number.isInteger(gigabytes) || gigabytes < 1 || gigabytes > 64) throw new Error('1~64GB 사이 값을 입력하세요.');
  return [
    '(',
    memoryCheck('$(swapon --show=NAME,USED --bytes --noheadings 2>/dev/null | awk \'$1 == "/swapfile" {print int($2 / 1024)}\')'),
    `need=$((${gigabytes} * 1048576 + ${DISK_MARGIN_KB}))`,
    "free=$(df -Pk / | awk 'NR == 2 {print $4}')",
    'if [ "$free" -lt "$need" ]; then echo "디스크 공간이 부족합니다: 필요 $((need / 1024))MB, 남은 공간 $((free / 1024))MB"; exit 1; fi',
    'new=/swapfile.kovrane-new; old=/swapfile.kovrane-old',
    'active=no; swapon --show=NAME --noheadings 2>/dev/null | grep -qx /swapfile && active=yes',
    'restore() { rm -f "$new"; if [ -e "$old" ]; then mv -f "$old" /swapfile; [ $active = yes ] && swapon /swapfile; fi; exit 1; }',
    'rm -f "$new" "$old"',
    `fallocate -l ${gigabytes}G "$new" || restore`,
    'chmod 600 "$new" || restore',
    'mkswap "$new" >/dev/null || restore',
    'if [ $active = yes ]; then swapoff /swapfile || restore; fi',
    'if [ -e /swapfile ]; then mv -f /swapfile "$old" || restore; fi',
    'mv -f "$new" /swapfile || restore',
    'if ! swapon /swapfile; then mv -f /swapfile "$new"; restore; fi',
    'rm -f "$old"',
    "grep -qE '^[[:space:]]*/swapfile[[:space:]]' /etc/fstab || printf '/swapfile none swap sw 0 0\\n' >>/etc/fstab",
    ') 2>&1',
  ].join('\n');
}

export function swapSwitchCommand(on: boolean): string {
  if (on) {
    return [
      '(',
      'swapon /swapfile 2>/dev/null || swapon -a || exit 1',
      "[ \"$(awk '/^SwapTotal:/ {print $2}' /proc/meminfo)\" -gt 0 ] || { echo '켤 스왑이 없습니다'; exit 1; }",
      ') 2>&1',
    ].join('\n');
  }
  return [
    '(',
    memoryCheck("$(awk '/^SwapTotal:/ {t = $2} /^SwapFree:/ {f = $2} END {print t - f}' /proc/meminfo)"),
    'swapoff -a',
    ') 2>&1',
  ].join('\n');
}

/**
 * Reboot or power-off a few seconds from now, so the command returns and the
 * page can say so before the connection goes.
 */
export function powerCommand(kind: 'reboot' | 'poweroff'): string {
  const fallback = kind === 'reboot' ? 'reboot' : 'shutdown -h now';
  return `(systemd-run --quiet --on-active=3 --timer-property=AccuracySec=100ms systemctl ${kind} 2>&1 || { setsid nohup sh -c 'sleep 3; ${fallback}' </dev/null >/dev/null 2>&1 & }) 2>&1`;
}

export const UPDATE_TASK = 'system:update';
export const UPGRADE_TASK = 'system:upgrade';
export const AUTO_ON_TASK = 'system:auto-on';

/** The package lists, failing when any source could not be read. */
export function updateScript(): string {
  return taskScript(UPDATE_TASK, aptGet('update --error-on=any'));
}

/**
 * Lists, then every upgrade (new dependencies allowed, nothing removed), and
 * at the end dpkg's own audit: a package left half-way fails the job.
 */
export function upgradeScript(): string {
  return taskScript(
    UPGRADE_TASK,
    [
      `${aptGet('update')} || exit $?`,
      `${aptGet('upgrade --with-new-pkgs')} || exit $?`,
      'audit=$(dpkg --audit 2>&1)',
      'if [ -n "$audit" ]; then echo "$audit"; echo "dpkg --audit: 설정이 끝나지 않은 패키지가 있습니다"; exit 1; fi',
      'echo "dpkg --audit: 이상 없음"',
    ].join('\n'),
  );
}

const AUTO_FILE = '/etc/apt/apt.conf.d/20auto-upgrades';

function periodic(value: '0' | '1'): string {
  return `printf 'APT::Periodic::Update-Package-Lists "1";\\nAPT::Periodic::Unattended-Upgrade "${value}";\\n' >${AUTO_FILE}`;
}

/** Installs unattended-upgrades without questions and switches the periodic runs on. */
export function autoOnScript(): string {
  return taskScript(AUTO_ON_TASK, [`${aptGet('install --no-remove unattended-upgrades')} || exit $?`, periodic('1')].join('\n'));
}

/** Off keeps the package and stops the periodic upgrades. */
export const AUTO_OFF_COMMAND = `${periodic('0')} 2>&1`;
