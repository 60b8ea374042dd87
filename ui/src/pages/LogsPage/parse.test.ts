import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { filterLines, lineTone, parseProbe, parseTail, sizeText } from './parse';

// Captured on the Debian 12 test server (journal only, rsyslog off) as root.
const PROBE = readFileSync(new URL('./fixtures/probe-debian12.txt', import.meta.url), 'utf8');

describe('parseTail', () => {
  it.each([
    [
      'a login banner, then the file',
      'Welcome\nKOVRANE_LOG=ok:/var/log/nginx/access.log\nKOVRANE_LOG_CUT=0\nline 1\nKOVRANE_LOG=absent:x\n',
      { state: 'ok', path: '/var/log/nginx/access.log', lines: ['line 1', 'KOVRANE_LOG=absent:x'], cut: 0 },
    ],
    [
      'root needed (captured as kvt_sudo)',
      'KOVRANE_LOG=root:/var/log/php8.2-fpm.log\n',
      { state: 'root', path: '/var/log/php8.2-fpm.log', lines: [], cut: 0 },
    ],
    [
      'absent (captured as kvt_sudo)',
      'KOVRANE_LOG=absent:/var/log/syslog\n',
      { state: 'absent', path: '/var/log/syslog', lines: [], cut: 0 },
    ],
    [
      'the journal',
      'KOVRANE_LOG=ok:journal\nKOVRANE_LOG_CUT=3\nDec 14 15:26:26 host sshd[1]: Accepted\n',
      { state: 'ok', path: 'journal', lines: ['Dec 14 15:26:26 host sshd[1]: Accepted'], cut: 3 },
    ],
  ])('%s', (_name, output, result) => expect(parseTail(output)).toEqual(result));

  it.each([[''], ['sudo: a password is required\n'], ['KOVRANE_LOG=maybe:/x\n']])('no status in %j', (output) => {
    expect(parseTail(output)).toBeNull();
  });
});

describe('sizeText', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [10 * 1024 * 1024, '10.0 MB'],
    [1024 ** 3 * 1.5, '1.50 GB'],
  ])('%d', (bytes, text) => expect(sizeText(bytes)).toBe(text));
});

describe('parseProbe', () => {
  it('reads the sizes, the journal and the missing logrotate status of a journal-only server', () => {
    const overview = parseProbe(PROBE);
    expect(overview.rows).toHaveLength(12);
    expect(overview.rows.filter((row) => row.present).map((row) => [row.label, row.path, row.size])).toEqual([
      ['Apache 에러', '/var/log/apache2/error.log', 249],
      // The installed PHP's log, not a fixed version.
      ['PHP-FPM', '/var/log/php8.2-fpm.log', 184],
    ]);
    // The login user's PM2 log, labelled as PM2 although its path was expanded.
    expect(overview.rows.find((row) => row.id === 'pm2')).toMatchObject({
      label: 'PM2',
      path: '/home/kvt_sudo/.pm2/logs/combined.log',
      present: false,
    });
    expect(overview.total).toBe('8.1M');
    expect(overview.journal).toEqual({ usage: '8.0M', oldest: '2026-12-14T15:26' });
    expect(overview.logrotate).toEqual(['상태 파일 없음']);
  });

  it('reads archives and a journal that could not be read', () => {
    const overview = parseProbe(
      '---FILES---\nLOGINFO:syslog:/var/log/syslog:2048:3:10240\nLOGINFO:bad line\n---TOTAL---\n1.2G\n---JOURNAL---\n---LOGROTATE---\nlogrotate state -- version 2\n"/var/log/syslog" 2026-12-14-6:25:0\n---END---',
    );
    expect(overview.rows).toEqual([
      { id: 'syslog', label: '시스템 로그', path: '/var/log/syslog', size: 2048, present: true, archiveCount: 3, archiveSize: 10240 },
    ]);
    expect(overview.journal).toBeNull();
    expect(overview.logrotate).toHaveLength(2);
  });
});

describe('lineTone and filterLines', () => {
  it.each([
    ['[error] 12#12: open() failed', 'error'],
    ['Connection FAILED', 'error'],
    ['kernel: CRIT', 'error'],
    ['PHP Warning: x', 'warn'],
    ['GET / 200', 'plain'],
  ])('%s', (line, tone) => expect(lineTone(line)).toBe(tone));

  it('filters by the search text in any case', () => {
    expect(filterLines(['Alpha', 'beta', 'ALPHABET'], 'alpha')).toEqual(['Alpha', 'ALPHABET']);
    const all = ['a'];
    expect(filterLines(all, '')).toBe(all);
  });
});
