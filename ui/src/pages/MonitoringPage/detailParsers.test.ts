import { describe, expect, it } from 'vitest';
import { extractSection, parseDetail, parseDocker, parseServices, parseWho } from './detailParsers';

// Captured from the test sshd through the core's exec_command (login user
// kvt_sudo, no LANG set, so `who` prints the C-locale date).
const REAL_C_LOCALE =
  '::WHO::\nkvt_sudo pts/0        Dec 14 08:03 (127.0.0.1)\n::CONN::\n22\n::SWAP::\n0 0\n::SSHFAIL::\n0\n::DOCKER::\nNO_DOCKER\n::SVC::\nnginx\t\napache2\t\nmysql\t\nmariadb\t\npostgresql\t\nredis-server\t\nphp8.3-fpm\t\nphp8.2-fpm\t\npm2-root\t\ndocker\t\nfail2ban\t\nufw\t\ncron\t\nsshd\t\n::WEBLOG::\nNO_LOG\n::WEBSTAT::\n0 0 0\n::END::\n';

// The same run with LANG=C.UTF-8: `who` switches to the ISO date.
const REAL_ISO_LOCALE =
  '::WHO::\nkvt_sudo pts/0        2026-12-14 08:03 (127.0.0.1)\n::CONN::\n38\n::SWAP::\n0 0\n::SSHFAIL::\n0\n::DOCKER::\nNO_DOCKER\n::SVC::\nnginx\t\napache2\t\nmysql\t\nmariadb\t\npostgresql\t\nredis-server\t\nphp8.3-fpm\t\nphp8.2-fpm\t\npm2-root\t\ndocker\t\nfail2ban\t\nufw\t\ncron\t\nsshd\t\n::WEBLOG::\nNO_LOG\n::WEBSTAT::\n0 0 0\n::END::\n';

// A web server with Docker and systemd (the test host has neither), written
// as those tools print: docker's tab-separated format, `systemctl is-active`
// answers pasted after the names, nginx's combined log format.
const WEB_HOST = [
  '::WHO::',
  'admin    pts/0        2024-05-01 09:12 (203.0.113.7)',
  'admin    tty1         2024-05-01 08:00',
  '::CONN::',
  '142',
  '::SWAP::',
  '2047 312',
  '::PROCS::',
  '212',
  '::SSHFAIL::',
  '1234',
  '::DOCKER::',
  'web\tUp 3 hours\tnginx:1.27',
  'db\tExited (0) 2 days ago\tmariadb:11',
  '::SVC::',
  'nginx\tactive',
  'apache2\tinactive',
  'mysql\tfailed',
  'mariadb\tinactive',
  'postgresql\tinactive',
  'redis-server\tactive',
  'php8.3-fpm\tactive',
  'php8.2-fpm\tinactive',
  'pm2-root\tinactive',
  'docker\tactive',
  'fail2ban\tinactive',
  'ufw\tactive',
  'cron\tactive',
  'sshd\tinactive',
  '::WEBLOG::',
  '198.51.100.4 - - [01/May/2024:09:10:01 +0000] "GET / HTTP/1.1" 200 612 "-" "curl/8.5.0"',
  '198.51.100.9 - - [01/May/2024:09:11:42 +0000] "POST /wp-login.php HTTP/1.1" 404 153 "-" "Mozilla/5.0"',
  '::WEBSTAT::',
  '25318 871 402',
  '::END::',
].join('\n');

describe('parseDetail', () => {
  it.each([
    {
      name: 'real output, C locale',
      output: REAL_C_LOCALE,
      expected: {
        users: [{ user: 'kvt_sudo', ip: '127.0.0.1', since: 'Dec 14 08:03' }],
        connections: 22,
        swap: { total: 0, used: 0 },
        processTotal: 0,
        sshFailures: 0,
        docker: false,
        containers: [],
        services: ['nginx', 'apache2', 'mysql', 'mariadb', 'sshd'].map((name) => ({ name, active: false })),
        webRequests: null,
        webTotals: { total: 0, unique: 0, errors: 0 },
      },
    },
    {
      name: 'real output, ISO locale',
      output: REAL_ISO_LOCALE,
      expected: {
        users: [{ user: 'kvt_sudo', ip: '127.0.0.1', since: '2026-12-14 08:03' }],
        connections: 38,
        swap: { total: 0, used: 0 },
        processTotal: 0,
        sshFailures: 0,
        docker: false,
        containers: [],
        services: ['nginx', 'apache2', 'mysql', 'mariadb', 'sshd'].map((name) => ({ name, active: false })),
        webRequests: null,
        webTotals: { total: 0, unique: 0, errors: 0 },
      },
    },
    {
      name: 'web host with Docker and systemd',
      output: WEB_HOST,
      expected: {
        users: [
          { user: 'admin', ip: '203.0.113.7', since: '2024-05-01 09:12' },
          { user: 'admin', ip: 'local', since: '2024-05-01 08:00' },
        ],
        connections: 142,
        swap: { total: 2047, used: 312 },
        processTotal: 212,
        sshFailures: 1234,
        docker: true,
        containers: [
          { name: 'web', status: 'Up 3 hours', image: 'nginx:1.27' },
          { name: 'db', status: 'Exited (0) 2 days ago', image: 'mariadb:11' },
        ],
        services: [
          { name: 'nginx', active: true },
          { name: 'apache2', active: false },
          { name: 'mysql', active: false },
          { name: 'mariadb', active: false },
          { name: 'redis-server', active: true },
          { name: 'php8.3-fpm', active: true },
          { name: 'docker', active: true },
          { name: 'ufw', active: true },
          { name: 'cron', active: true },
          { name: 'sshd', active: false },
        ],
        webRequests: [
          { ip: '198.51.100.9', url: '/wp-login.php', status: '404', time: '09:11' },
          { ip: '198.51.100.4', url: '/', status: '200', time: '09:10' },
        ],
        webTotals: { total: 25318, unique: 871, errors: 402 },
      },
    },
    {
      name: 'empty output',
      output: '',
      expected: {
        users: [],
        connections: 0,
        swap: { total: 0, used: 0 },
        processTotal: 0,
        sshFailures: 0,
        docker: false,
        containers: [],
        services: [],
        webRequests: null,
        webTotals: { total: 0, unique: 0, errors: 0 },
      },
    },
  ])('$name', ({ output, expected }) => {
    expect(parseDetail(output)).toEqual(expected);
  });
});

describe('extractSection', () => {
  it.each([
    ['missing marker', '::WHO::\nx\n::END::', 'CONN', ''],
    ['up to the next marker, trimmed', '::CONN::\n  42 \n\n::SWAP::\n1 2', 'CONN', '42'],
    ['last section runs to the end', '::SWAP::\n1 2\n', 'SWAP', '1 2'],
    ['marker without a line feed after it', '::SSHFAIL::7::DOCKER::', 'SSHFAIL', '7'],
    ['marker words with underscores end a section', '::WEBLOG::\na\n::MY_PART::\nb', 'WEBLOG', 'a'],
    // grep -c prints "0" and fails when nothing matches, so the fallback echo adds another "0".
    ['grep count followed by the fallback', '::SSHFAIL::\n0\n0\n::DOCKER::', 'SSHFAIL', '0\n0'],
  ])('%s', (_name, output, section, expected) => {
    expect(extractSection(output, section)).toBe(expected);
  });
});

describe('parseWho', () => {
  it.each([
    [
      'ISO date with host',
      'root     pts/1        2024-05-01 10:00 (10.0.0.5)',
      { user: 'root', ip: '10.0.0.5', since: '2024-05-01 10:00' },
    ],
    ['ISO date without host', 'root     tty1         2024-05-01 10:00', { user: 'root', ip: 'local', since: '2024-05-01 10:00' }],
    ['C-locale date with host', 'root     pts/1        May  1 10:00 (10.0.0.5)', { user: 'root', ip: '10.0.0.5', since: 'May 1 10:00' }],
    ['C-locale date without host', 'root     tty1         May  1 10:00', { user: 'root', ip: 'local', since: 'May 1 10:00' }],
    ['X display', 'anna     :0           2024-05-01 07:58 (:0)', { user: 'anna', ip: ':0', since: '2024-05-01 07:58' }],
  ])('%s', (_name, line, expected) => {
    expect(parseWho(`${line}\n\n`)).toEqual([expected]);
  });
});

describe('parseDocker', () => {
  it.each([
    ['docker missing', 'NO_DOCKER', null],
    ['docker without running containers', '', null],
    ['a line without image', 'cache\tUp 5 minutes', [{ name: 'cache', status: 'Up 5 minutes', image: '' }]],
  ])('%s', (_name, section, expected) => {
    expect(parseDocker(section)).toEqual(expected);
  });
});

describe('parseServices', () => {
  it.each([
    ['active unit', 'redis-server\tactive', [{ name: 'redis-server', active: true }]],
    ['inactive unit outside the fixed five is dropped', 'fail2ban\tinactive', []],
    ['inactive fixed unit is kept', 'mariadb\tinactive', [{ name: 'mariadb', active: false }]],
    ['no answer (no systemd) for a fixed unit', 'sshd\t', [{ name: 'sshd', active: false }]],
    ['state with surrounding blanks', 'cron\t active ', [{ name: 'cron', active: true }]],
    ['line without a name', '\tactive', []],
  ])('%s', (_name, section, expected) => {
    expect(parseServices(section)).toEqual(expected);
  });
});
