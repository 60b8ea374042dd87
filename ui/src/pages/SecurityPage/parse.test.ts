import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { parseBanned, parseFailedLogins, parsePorts, parseSshSettings, parseUfw, readLoad, sshdPorts } from './parse';

// Captured on the Debian 12 test server (tests/testhost) as root.
const fixture = (name: string) => readFileSync(new URL(`./fixtures/${name}`, import.meta.url), 'utf8');
const LOAD = fixture('load-debian12.txt');
const UFW_ACTIVE = fixture('ufw-status-active.txt');

describe('parseUfw', () => {
  it('lists the inbound IPv4 rules of an active firewall, not v6, outbound or LIMIT rules', () => {
    const ufw = parseUfw(UFW_ACTIVE);
    expect(ufw).toMatchObject({ installed: true, active: true });
    expect(ufw.rules.map(({ number, to, action, from }) => [number, to, action, from])).toEqual([
      [1, '22/tcp', 'ALLOW', 'Anywhere'],
      [3, '80', 'ALLOW', 'Anywhere'],
      [4, '3306/tcp', 'DENY', 'Anywhere'],
      [5, '22/tcp', 'ALLOW', '10.0.0.0/8'],
      [6, 'OpenSSH', 'ALLOW', 'Anywhere'],
      [8, '1000:2000/tcp', 'ALLOW', 'Anywhere                   # range'],
    ]);
    expect(ufw.rules[0].line).toBe('[ 1] 22/tcp                     ALLOW IN    Anywhere');
  });

  it.each([
    ['Status: inactive\n', { installed: true, active: false, rules: [] }],
    ['UFW 미설치\n', { installed: false, active: false, rules: [] }],
    ['', { installed: true, active: false, rules: [] }],
  ])('%j', (text, state) => expect(parseUfw(text)).toEqual(state));
});

describe('parseBanned', () => {
  it.each([
    ['   `- Banned IP list:\t203.0.113.5 198.51.100.7', ['203.0.113.5', '198.51.100.7']],
    ['   `- Banned IP list:\t', []],
    ['', []],
  ])('%j', (text, banned) => expect(parseBanned(text)).toEqual(banned));
});

describe('sshd settings', () => {
  it('reads the effective values of sshd -T', () => {
    const sshd = LOAD.split('---SSHD---')[1].split('---PORTS---')[0];
    expect(parseSshSettings(sshd)).toEqual({
      permitRoot: 'no',
      passwordAuth: 'yes',
      pubkeyAuth: 'yes',
      port: '22',
      maxAuthTries: '6',
      x11Forwarding: 'yes',
    });
    expect(sshdPorts(sshd)).toEqual([22]);
  });

  it('reads a configuration text: first value wins, any case, comments never', () => {
    const text = [
      '#PermitRootLogin yes',
      '  passwordauthentication No',
      'Port 2222',
      'Port 22',
      'PasswordAuthentication yes',
      'X11Forwarding\tno',
    ].join('\n');
    expect(parseSshSettings(text)).toEqual({
      permitRoot: '-',
      passwordAuth: 'No',
      pubkeyAuth: '-',
      port: '2222',
      maxAuthTries: '-',
      x11Forwarding: 'no',
    });
    expect(sshdPorts(text)).toEqual([2222, 22]);
    expect(sshdPorts('')).toEqual([22]);
  });
});

describe('parsePorts', () => {
  it('takes ss -tlnp with its processes, sorted by port', () => {
    const ports = parsePorts(LOAD.split('---PORTS---')[1].split('---FAILEDLOGIN---')[0].trim());
    expect(ports.map((entry) => [entry.port, entry.process, entry.address])).toEqual([
      [22, 'sshd', '0.0.0.0'],
      [22, 'sshd', '[::]'],
      [80, 'nginx', '0.0.0.0'],
      [80, 'nginx', '[::]'],
      [3306, 'mariadbd', '127.0.0.1'],
      [8080, 'apache2', '*'],
    ]);
  });

  it('shows "-" for the process of netstat lines', () => {
    const netstat =
      'Active Internet connections (only servers)\nProto Recv-Q Send-Q Local Address Foreign Address State PID/Program name\ntcp 0 0 0.0.0.0:22 0.0.0.0:* LISTEN 50/sshd: /usr/sbin';
    // The heading's second line has too few numbers to be a port; the socket line counts.
    expect(parsePorts(netstat).map((entry) => [entry.port, entry.process])).toEqual([[22, '-']]);
  });
});

describe('parseFailedLogins', () => {
  it.each([
    ['SOURCE journal\n0', { count: 0, source: 'journal' }],
    ['SOURCE auth.log\n37', { count: 37, source: 'auth.log' }],
    ['SOURCE auth.log\n-', { count: null, source: 'auth.log' }],
    ['-', { count: null, source: 'auth.log' }],
    ['', { count: null, source: 'auth.log' }],
  ])('%j', (text, failed) => expect(parseFailedLogins(text)).toEqual(failed));
});

describe('readLoad', () => {
  it('turns the whole load of a fresh Debian 12 server into the check-up', () => {
    const data = readLoad(LOAD);
    expect(data.ufw.active).toBe(false);
    expect(data.banned).toEqual([]);
    expect(data.items).toEqual([
      { label: '방화벽 (UFW)', status: 'danger', detail: '비활성 — 외부 접근에 노출됨' },
      { label: 'SSH Root 로그인', status: 'good', detail: '비허용' },
      { label: 'SSH 비밀번호 인증', status: 'warn', detail: '활성 — 브루트포스 공격 위험' },
      { label: 'SSH 포트', status: 'warn', detail: '포트 22' },
      { label: 'Fail2ban', status: 'good', detail: '차단된 IP 없음' },
      { label: 'SSH 로그인 실패', status: 'good', detail: '0회 (journal, 7일)' },
    ]);
  });
});
