// The twelve log sources, how each one's path is found on the server, and
// what the journal holds in place of the files that a journal-only server
// (Debian 12 without rsyslog) does not have.
import { checkUserName } from '../../lib/pure/validate';

export interface LogSource {
  id: string;
  label: string;
  /** The path as the operator knows it (also the file's path where it does not move). */
  path: string;
  /** journalctl's selection of the same messages; null where the journal has none. */
  journal: string | null;
}

export const SOURCES: readonly LogSource[] = [
  { id: 'syslog', label: '시스템 로그', path: '/var/log/syslog', journal: '' },
  { id: 'auth', label: '인증 로그', path: '/var/log/auth.log', journal: 'SYSLOG_FACILITY=4 SYSLOG_FACILITY=10' },
  { id: 'nginx-access', label: 'Nginx 접속', path: '/var/log/nginx/access.log', journal: null },
  { id: 'nginx-error', label: 'Nginx 에러', path: '/var/log/nginx/error.log', journal: '-u nginx' },
  { id: 'apache-access', label: 'Apache 접속', path: '/var/log/apache2/access.log', journal: null },
  { id: 'apache-error', label: 'Apache 에러', path: '/var/log/apache2/error.log', journal: '-u apache2' },
  { id: 'mysql', label: 'MySQL/MariaDB', path: '/var/log/mysql/error.log', journal: '-u mariadb -u mysql' },
  { id: 'php-fpm', label: 'PHP-FPM', path: '/var/log/php8.3-fpm.log', journal: "-u 'php*-fpm'" },
  { id: 'ufw', label: 'UFW 방화벽', path: '/var/log/ufw.log', journal: '-k' },
  { id: 'pm2', label: 'PM2', path: '$HOME/.pm2/logs/combined.log', journal: null },
  { id: 'kern', label: '커널', path: '/var/log/kern.log', journal: '-k' },
  { id: 'boot', label: '부팅', path: '/var/log/boot.log', journal: '-b' },
];

export function sourceById(id: string): LogSource | undefined {
  return SOURCES.find((source) => source.id === id);
}

/**
 * Shell lines that leave the source's path on the server in "$kv_path".
 * PHP-FPM follows the installed versions (the newest log there is, else the
 * newest version under /etc/php); PM2 is the login user's own, also when
 * read as root (`login` is inserted bare only when it passes the account-name check).
 */
export function pathAssignment(source: LogSource, login: string): string {
  if (source.id === 'php-fpm') {
    return [
      'kv_path=$(ls -1d /var/log/php*-fpm.log 2>/dev/null | sort -V | tail -n 1)',
      '[ -n "$kv_path" ] || { kv_v=$(ls -1 /etc/php 2>/dev/null | sort -V | tail -n 1); kv_path=/var/log/php${kv_v:-8.3}-fpm.log; }',
    ].join('\n');
  }
  if (source.id === 'pm2' && checkUserName(login) === null) return `kv_path=~${login}/.pm2/logs/combined.log`;
  return `kv_path=${source.path}`;
}

export const LINE_COUNTS = [50, 100, 200, 500, 1000, 10000] as const;
export const DEFAULT_LINE_COUNT = 100;
