// The Security page's command texts. Everything is read in one root run
// (sections "---NAME---"): sshd's effective settings need root, and so do
// auth.log and the journal of other users.
import { shellQuote } from '../../lib/pure/quote';

export type Protocol = 'tcp' | 'udp';

/**
 * sshd's effective settings (drop-ins included) from `sshd -T`; where that
 * fails (a broken file, no sshd binary), the main file with every Include
 * spliced in where it stands, so "first value wins" still holds.
 */
const SSHD_SETTINGS = [
  'if ! sshd -T 2>/dev/null; then',
  '  kv_expand() {',
  '    while IFS= read -r kv_line || [ -n "$kv_line" ]; do',
  '      case "$kv_line" in',
  '        [Ii][Nn][Cc][Ll][Uu][Dd][Ee][[:space:]]*)',
  '          for kv_glob in ${kv_line#*[[:space:]]}; do',
  '            case "$kv_glob" in /*) ;; *) kv_glob="/etc/ssh/$kv_glob" ;; esac',
  '            for kv_file in $kv_glob; do [ -f "$kv_file" ] && kv_expand < "$kv_file"; done',
  '          done ;;',
  '        *) printf \'%s\\n\' "$kv_line" ;;',
  '      esac',
  '    done',
  '  }',
  '  kv_expand < /etc/ssh/sshd_config 2>/dev/null',
  'fi',
].join('\n');

/**
 * auth.log when there is one (rsyslog), else sshd's last week in the journal
 * (OpenSSH 9.8 and later log failed logins from sshd-session and sshd-auth);
 * "-" when neither reads.
 */
const FAILED_LOGINS = [
  'if [ -f /var/log/auth.log ]; then',
  '  echo "SOURCE auth.log"; kv_count=$(grep -c \'Failed password\' /var/log/auth.log 2>/dev/null); echo "${kv_count:--}"',
  'elif journalctl -q -n 0 >/dev/null 2>&1; then',
  '  echo "SOURCE journal"; journalctl -q --no-pager -o cat --since -7d _COMM=sshd _COMM=sshd-session _COMM=sshd-auth 2>/dev/null | grep -c \'Failed password\'',
  'else echo "-"; fi',
].join('\n');

/** The ufw rules that exist even while the firewall is off ("ufw allow 22/tcp" lines). */
const UFW_ADDED = 'ufw show added 2>/dev/null';

/** The firewall's state alone: read first, so a change to it shows at once. */
export const FIREWALL_COMMAND = ['echo ---UFW---', "ufw status numbered 2>/dev/null || echo 'UFW 미설치'"].join('\n');

/** Everything else of the check-up (the failed-login count can take seconds). */
export const CHECKUP_COMMAND = [
  'echo ---F2B---',
  "fail2ban-client status sshd 2>/dev/null | grep 'Banned IP' || echo ''",
  'echo ---SSHD---',
  SSHD_SETTINGS,
  'echo ---PORTS---',
  'ss -tlnp 2>/dev/null || netstat -tlnp 2>/dev/null',
  'echo ---FAILEDLOGIN---',
  FAILED_LOGINS,
  'echo ---END---',
].join('\n');

/** What the lockout checks need, read fresh just before a change. */
export const FIREWALL_FACTS_COMMAND = [
  'echo ---UFW---',
  "ufw status numbered 2>/dev/null || echo 'UFW 미설치'",
  'echo ---ADDED---',
  UFW_ADDED,
  'echo ---SSHD---',
  SSHD_SETTINGS,
  'echo ---END---',
].join('\n');

export function allowCommand(port: number, protocol: Protocol): string {
  return `ufw allow ${port}/${protocol} 2>&1`;
}

export const RULES_CHANGED = '규칙 목록이 바뀌었습니다. 새로고침 후 다시 시도하세요';

/**
 * Deletes rule {number} only while ufw still lists exactly the line the
 * operator saw as that number: rules renumber when others come or go.
 */
export function deleteRuleCommand(number: number, shownLine: string): string {
  return [
    '(',
    `kv_now=$(ufw status numbered 2>/dev/null | grep -E '^\\[ *${number}\\] ' | sed 's/[[:space:]]*$//')`,
    `if [ "$kv_now" != ${shellQuote(shownLine)} ]; then echo ${shellQuote(RULES_CHANGED)}; exit 1; fi`,
    `ufw --force delete ${number} 2>&1`,
    ')',
  ].join('\n');
}

/**
 * Lets the SSH ports in ahead of every other rule (ufw takes the first match):
 * a rule for the same port and protocol is replaced (ufw would not insert
 * beside it), then the allow goes first (or alone, when there are no rules).
 */
export function sshRulesCommand(ports: readonly number[]): string {
  const each = ports.map((port) =>
    [
      `for kv_action in allow deny reject limit; do ufw delete "$kv_action" ${port}/tcp >/dev/null 2>&1; done`,
      `if ufw show added 2>/dev/null | grep -q '^ufw '; then ufw insert 1 allow ${port}/tcp 2>&1; else ufw allow ${port}/tcp 2>&1; fi || exit 1`,
    ].join('\n'),
  );
  return ['(', ...each, ')'].join('\n');
}

/** Turns the firewall on without ufw's question. */
export const ENABLE_COMMAND = 'ufw --force enable 2>&1';

export const DISABLE_COMMAND = 'ufw disable 2>&1';

/** `ip` must have passed `checkIpv4`. */
export function unbanCommand(ip: string): string {
  return `fail2ban-client set sshd unbanip ${ip} 2>&1`;
}
