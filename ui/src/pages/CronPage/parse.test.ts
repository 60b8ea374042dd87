import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { decodeBase64Utf8, describeSchedule, parseCronLine, parseCrontab, parseListing } from './parse';

describe('describeSchedule', () => {
  it.each([
    ['* * * * *', '매 분'],
    ['*/15 * * * *', '매 15분마다'],
    ['30 * * * *', '매 시간 30분'],
    ['0 3 * * *', '매일 3:00'],
    ['5 14 * * *', '매일 14:05'],
    ['0 2 * * 0', '매주 일요일 2:00'],
    ['0 0 1 * *', '매월 1일 0:00'],
    ['0 12 * * 1-5', '0 12 * * 1-5'],
    ['@daily', '@daily'],
  ])('%s reads %s', (expression, words) => expect(describeSchedule(expression)).toBe(words));
});

describe('parseCronLine', () => {
  it('keeps the line and the command as written, tabs and runs of blanks included', () => {
    const raw = '*/5\t* *  * *\techo "a  b"\t>/tmp/x  ';
    expect(parseCronLine(raw, 3)).toEqual({ schedule: '*/5 * * * *', command: 'echo "a  b"\t>/tmp/x', raw, line: 3 });
  });
  it.each([
    ['a comment', '# 0 3 * * * /backup.sh'],
    ['an indented comment', '   # note'],
    ['a blank line', '  \t '],
    ['a variable', 'MAILTO=admin@example.com'],
    ['a spaced variable', 'PATH = /usr/bin:/bin extra words here too'],
    ['a nickname', '@reboot /usr/local/bin/start a b c d e'],
    ['too few fields', '0 3 * * *'],
  ])('skips %s', (_what, raw) => expect(parseCronLine(raw, 1)).toBeNull());
});

// `crontab -l` of a crontab with a header comment, a variable, a nickname,
// tabs, and a line with a carriage return (kept: delete must match it exactly).
const CRONTAB =
  '# m h  dom mon dow   command\nMAILTO=""\n@reboot /bin/true\n0 3 * * *\t/usr/local/bin/backup.sh --full\n*/5 * * * * echo \'x\' >> /tmp/kvt cron.log\r\n';

describe('parseCrontab', () => {
  it('lists only schedule lines with their line numbers', () => {
    const entries = parseCrontab(CRONTAB);
    expect(entries.map((entry) => [entry.line, entry.schedule, entry.command])).toEqual([
      [4, '0 3 * * *', '/usr/local/bin/backup.sh --full'],
      [5, '*/5 * * * *', "echo 'x' >> /tmp/kvt cron.log\r"],
    ]);
    expect(entries[0].raw).toBe('0 3 * * *\t/usr/local/bin/backup.sh --full');
  });
});

describe('parseListing', () => {
  const encode = (text: string) => Buffer.from(text, 'utf8').toString('base64');
  it('reads the users present and the decoded crontab', () => {
    const listing = parseListing(`USER:root\nUSER:www-data\nCRONTAB:${encode('0 1 * * * echo 한국어\n')}\n`);
    expect(listing.present).toEqual(['root', 'www-data']);
    expect(listing.state).toEqual({
      kind: 'entries',
      entries: [{ schedule: '0 1 * * *', command: 'echo 한국어', raw: '0 1 * * * echo 한국어', line: 1 }],
    });
  });
  it.each([
    ['no crontab', 'USER:root\nNOCRONTAB\n', { kind: 'entries', entries: [] }],
    ['an empty crontab', 'USER:root\nCRONTAB:\n', { kind: 'entries', entries: [] }],
    ['an absent user', 'USER:root\nUSER:www-data\nNOUSER\n', { kind: 'absent' }],
    ['a read error', 'USER:root\nERROR:crontab: cannot open spool\n', { kind: 'failed', error: 'crontab: cannot open spool' }],
    ['a crontab that is not UTF-8', 'USER:root\nCRONTAB:/w==\n', { kind: 'failed', error: '크론탭이 UTF-8 텍스트가 아닙니다' }],
  ])('tells %s', (_what, output, state) => expect(parseListing(output).state).toEqual(state));
  it('decodes nothing that is not Base64', () => expect(decodeBase64Utf8('%%%')).toBeNull());
});

// Captured on the test server: the listing of root (a comment, a variable, a
// nickname, a line written with tabs, Korean), of www-data without a
// crontab, and of the absent "ubuntu".
describe('real listings', () => {
  const fixture = (name: string) => parseListing(readFileSync(path.join(__dirname, 'fixtures', name), 'utf8'));
  it("lists root's schedule lines as written", () => {
    const listing = fixture('list-root.txt');
    expect(listing.present).toEqual(['root', 'www-data']);
    expect(listing.state).toEqual({
      kind: 'entries',
      entries: [
        { schedule: '0 5 * * *', command: 'echo kvx-tabs', raw: '0\t5\t*  *\t*\techo kvx-tabs', line: 4 },
        { schedule: '*/15 * * * *', command: 'echo "a  b" # 한국어', raw: '*/15 * * * * echo "a  b" # 한국어', line: 5 },
      ],
    });
  });
  it('tells no crontab from an absent user', () => {
    expect(fixture('list-www-data-none.txt').state).toEqual({ kind: 'entries', entries: [] });
    expect(fixture('list-ubuntu-absent.txt').state).toEqual({ kind: 'absent' });
  });
});

// Captured on the test server: the accounts a crontab is offered for (root,
// www-data, UID 1000 and up) and Debian's system crontabs, which name the
// account each line runs as.
describe('the server’s accounts and system crontabs', () => {
  const listing = parseListing(readFileSync(path.join(__dirname, 'fixtures', 'list-root-system.txt'), 'utf8'));
  it('offers the real accounts, not made-up ones', () => {
    expect(listing.present).toEqual(['root', 'www-data', 'kvt_pass', 'kvt_sudo', 'kvt_nopw', 'kvt_key', 'kvt_su']);
    expect(listing.state).toEqual({ kind: 'entries', entries: [] });
  });
  it('reads each system crontab with its file name and each line’s account', () => {
    expect(listing.system.map((tab) => tab.file)).toEqual(['/etc/crontab', '/etc/cron.d/certbot', '/etc/cron.d/php']);
    expect(listing.system[0].entries[0]).toEqual({
      schedule: '17 * * * *',
      user: 'root',
      command: 'cd / && run-parts --report /etc/cron.hourly',
      line: 18,
    });
    expect(listing.system[1].entries[0]).toMatchObject({ schedule: '0 */12 * * *', user: 'root' });
  });
});
