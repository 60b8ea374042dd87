import { describe, expect, it } from 'vitest';
import { parseAccessLine, parseWebLog, statusBadgeClass } from './webLog';

describe('parseAccessLine', () => {
  it.each([
    [
      'nginx combined',
      '203.0.113.7 - - [12/Mar/2025:14:05:09 +0900] "GET /api/items?page=2 HTTP/2.0" 200 5120 "https://example.com/" "Mozilla/5.0"',
      { ip: '203.0.113.7', url: '/api/items?page=2', status: '200', time: '14:05' },
    ],
    [
      'apache with user and redirect',
      '2001:db8::1 - alice [01/Jan/2025:00:00:59 +0000] "HEAD /old HTTP/1.1" 301 0 "-" "-"',
      { ip: '2001:db8::1', url: '/old', status: '301', time: '00:00' },
    ],
    [
      'garbage request line',
      '192.0.2.1 - - [01/Jan/2025:23:59:01 +0000] "\\x16\\x03\\x01" 400 157 "-" "-"',
      { ip: '192.0.2.1', url: '-', status: '400', time: '23:59' },
    ],
    ['not a log line', 'tail: cannot open', { ip: 'tail:', url: '-', status: '-', time: '-' }],
    ['bracket without clock', '10.0.0.1 [today] "GET / HTTP/1.1" 502 0', { ip: '10.0.0.1', url: '/', status: '502', time: '-' }],
  ])('%s', (_name, line, expected) => {
    expect(parseAccessLine(line)).toEqual(expected);
  });
});

describe('parseWebLog', () => {
  const line = (n: number) => `10.0.0.${n} - - [01/May/2024:10:${String(n).padStart(2, '0')}:00 +0000] "GET /p${n} HTTP/1.1" 200 1 "-" "-"`;

  it.each([
    ['no log', 'NO_LOG', null],
    ['empty section', '', null],
    ['newest first', `${line(1)}\n\n${line(2)}`, ['/p2', '/p1']],
    [
      'at most 15, the newest',
      Array.from({ length: 20 }, (_, i) => line(i + 1)).join('\n'),
      Array.from({ length: 15 }, (_, i) => `/p${20 - i}`),
    ],
  ])('%s', (_name, section, urls) => {
    const requests = parseWebLog(section);
    expect(requests === null ? null : requests.map((request) => request.url)).toEqual(urls);
  });
});

describe('statusBadgeClass', () => {
  it.each([
    ['200', 'badge-green'],
    ['204', 'badge-green'],
    ['304', 'badge-blue'],
    ['404', 'badge-yellow'],
    ['503', 'badge-red'],
    ['101', 'mon-badge-dim'],
    ['-', 'mon-badge-dim'],
  ])('%s → %s', (status, expected) => {
    expect(statusBadgeClass(status)).toBe(expected);
  });
});
