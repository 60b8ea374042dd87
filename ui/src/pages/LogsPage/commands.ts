// The Logs page's command texts. Reading a file first says what it found
// ("KOVRANE_LOG=ok|root|absent:<path>"), so the page can read a
// world-readable file as the login user (no sudo, so its own 3-second
// polling adds nothing to the auth log) and fall back to root only for the
// rest.
import { shellQuote } from '../../lib/pure/quote';
import { SOURCES, pathAssignment, type LogSource } from './sources';

export const STATUS_PREFIX = 'KOVRANE_LOG=';
export const CUT_PREFIX = 'KOVRANE_LOG_CUT=';

/**
 * The bytes of log lines one read brings: the core keeps only the first 2 MiB
 * of an answer, and for a log the newest lines, at the end, are the ones that
 * matter. So the server keeps the last lines that fit and says first how many
 * older ones it left out ("KOVRANE_LOG_CUT=<n>", 0 when none).
 */
export const LOG_BYTES = 1536 * 1024;
const KEEP_END =
  `LC_ALL=C awk -v max=${LOG_BYTES} '{ l[NR] = $0; s[NR] = length($0) + 1 } ` +
  `END { t = 0; i = NR; while (i > 0 && t + s[i] <= max) { t += s[i]; i-- } ` +
  `print "${CUT_PREFIX}" i; for (j = i + 1; j <= NR; j++) print l[j] }'`;

export function fileTailCommand(source: LogSource, login: string, count: number): string {
  return [
    pathAssignment(source, login),
    `if [ -r "$kv_path" ] && [ -f "$kv_path" ]; then echo "${STATUS_PREFIX}ok:$kv_path"; tail -n ${count} -- "$kv_path" | ${KEEP_END}`,
    `elif [ -e "$kv_path" ]; then echo "${STATUS_PREFIX}root:$kv_path"`,
    `else echo "${STATUS_PREFIX}absent:$kv_path"; fi`,
  ].join('\n');
}

/** The journal's share of a source (all of it when `selection` is empty); a user outside adm and systemd-journal would see only their own. */
export function journalTailCommand(selection: string, count: number): string {
  return [
    "if id -nG 2>/dev/null | tr ' ' '\\n' | grep -qxE 'root|adm|systemd-journal'; then",
    `  echo "${STATUS_PREFIX}ok:journal"; journalctl -q --no-pager -n ${count}${selection ? ` ${selection}` : ''} 2>&1 | ${KEEP_END}`,
    `else echo "${STATUS_PREFIX}root:journal"; fi`,
  ].join('\n');
}

/** Follows a file from now on (also across a rotation), for the live view. */
export function fileFollowCommand(path: string): string {
  return `tail -n 0 -F -- ${shellQuote(path)} 2>/dev/null`;
}

/** Follows the journal's share of a source from now on. */
export function journalFollowCommand(selection: string): string {
  return `journalctl -q --no-pager -f -n 0${selection ? ` ${selection}` : ''} 2>&1`;
}

export const ARCHIVES = (quotedPath: string) => `${quotedPath}.* ${quotedPath}-*`;

/** One LOGINFO line per source: id, the path found, size, archive count and archive bytes. */
export function probeCommand(login: string): string {
  const perSource = SOURCES.map((source) => `${pathAssignment(source, login)}\nkv_info ${source.id}`);
  return [
    'echo ---FILES---',
    'kv_info() {',
    '  echo "LOGINFO:$1:$kv_path:$(stat -c%s -- "$kv_path" 2>/dev/null || echo 0):$(ls -1d -- "$kv_path".* "$kv_path"-* 2>/dev/null | wc -l):$(du -sb -- "$kv_path".* "$kv_path"-* 2>/dev/null | awk \'{s+=$1}END{print s+0}\')"',
    '}',
    ...perSource,
    'echo ---TOTAL---',
    "du -sh /var/log 2>/dev/null | awk '{print $1}'",
    'echo ---JOURNAL---',
    "journalctl --disk-usage 2>/dev/null && echo '---OLDEST---' && journalctl -q --no-pager -o short-iso 2>/dev/null | head -n 1",
    'echo ---LOGROTATE---',
    "if [ -f /var/lib/logrotate/status ]; then head -n 20 /var/lib/logrotate/status; else echo '상태 파일 없음'; fi",
    'echo ---END---',
  ].join('\n');
}

export function emptyCommand(path: string): string {
  return `truncate -s 0 -- ${shellQuote(path)} 2>&1`;
}

/** Rotated copies beside the file: "name.1", "name.2.gz", "name-20240101". */
export function deleteArchivesCommand(paths: readonly string[]): string {
  return `rm -f -- ${paths.map((path) => ARCHIVES(shellQuote(path))).join(' ')} 2>&1`;
}

export const VACUUM_OPTIONS = [
  { button: '7일 이전', option: '--vacuum-time=7d', description: '7일 이전 journal 로그 삭제' },
  { button: '30일 이전', option: '--vacuum-time=30d', description: '30일 이전 journal 로그 삭제' },
  { button: '100MB로 제한', option: '--vacuum-size=100M', description: 'journal을 100MB 이하로 축소' },
  { button: '500MB로 제한', option: '--vacuum-size=500M', description: 'journal을 500MB 이하로 축소' },
] as const;

export type VacuumOption = (typeof VACUUM_OPTIONS)[number];

export function vacuumCommand(option: VacuumOption): string {
  return `journalctl ${option.option} 2>&1`;
}

export const LOGROTATE_COMMAND = 'logrotate -f /etc/logrotate.conf 2>&1';
