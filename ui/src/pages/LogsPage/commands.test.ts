import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { deleteArchivesCommand, emptyCommand, fileTailCommand, journalTailCommand, LOG_BYTES } from './commands';
import { parseTail } from './parse';
import { SOURCES, pathAssignment, sourceById } from './sources';

const source = (id: string) => sourceById(id) ?? SOURCES[0];

describe('pathAssignment', () => {
  it.each([
    ['syslog', 'kvt', 'kv_path=/var/log/syslog'],
    ['pm2', 'kvt_sudo', 'kv_path=~kvt_sudo/.pm2/logs/combined.log'],
    // A login name that is not a plain account name is never inserted bare.
    ['pm2', "x'; reboot", 'kv_path=$HOME/.pm2/logs/combined.log'],
  ])('%s as %s', (id, login, line) => expect(pathAssignment(source(id), login)).toBe(line));

  it('finds the PHP-FPM log of the installed version', () => {
    expect(pathAssignment(source('php-fpm'), 'kvt')).toContain('ls -1d /var/log/php*-fpm.log');
  });
});

describe('commands', () => {
  it('reads a file as the login user when it can, and says so', () => {
    expect(fileTailCommand(source('nginx-access'), 'kvt', 100).split('\n')).toEqual([
      'kv_path=/var/log/nginx/access.log',
      expect.stringMatching(
        /^if \[ -r "\$kv_path" \] && \[ -f "\$kv_path" \]; then echo "KOVRANE_LOG=ok:\$kv_path"; tail -n 100 -- "\$kv_path" \| /,
      ),
      'elif [ -e "$kv_path" ]; then echo "KOVRANE_LOG=root:$kv_path"',
      'else echo "KOVRANE_LOG=absent:$kv_path"; fi',
    ]);
    expect(journalTailCommand('-u nginx', 50)).toContain('journalctl -q --no-pager -n 50 -u nginx 2>&1');
    expect(journalTailCommand('', 50)).toContain('journalctl -q --no-pager -n 50 2>&1');
  });

  // 10,000 lines of 300 bytes are 3 MB, more than the core's 2 MiB answer: the newest must be the ones kept.
  it('keeps the newest lines of a long tail and says how many older ones were left out', () => {
    const dir = mkdtempSync(path.join(tmpdir(), 'kv-logs-'));
    try {
      const file = path.join(dir, 'big.log');
      const body = Array.from({ length: 12000 }, (_, i) => `${String(i).padStart(6, '0')} ${'x'.repeat(293)}`).join('\n');
      writeFileSync(file, `${body}\n`);
      const own = { ...source('syslog'), path: file };
      const output = execFileSync('sh', ['-c', fileTailCommand(own, 'kvt', 10000)], { maxBuffer: 8 << 20 }).toString();
      expect(output.length).toBeLessThanOrEqual(LOG_BYTES + 200);
      const tail = parseTail(output);
      expect(tail?.lines.at(-1)).toMatch(/^011999 /);
      expect(tail?.cut).toBe(10000 - (tail?.lines.length ?? 0));
      expect(tail?.cut).toBeGreaterThan(0);
      const short = parseTail(execFileSync('sh', ['-c', fileTailCommand(own, 'kvt', 50)]).toString());
      expect(short).toMatchObject({ cut: 0, lines: expect.arrayContaining([expect.stringMatching(/^011950 /)]) });
      expect(short?.lines).toHaveLength(50);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it('quotes the paths the server printed and leaves the archive patterns open', () => {
    expect(emptyCommand("/var/log/it's.log")).toBe("truncate -s 0 -- '/var/log/it'\\''s.log' 2>&1");
    expect(deleteArchivesCommand(['/var/log/syslog', '/var/log/auth.log'])).toBe(
      "rm -f -- '/var/log/syslog'.* '/var/log/syslog'-* '/var/log/auth.log'.* '/var/log/auth.log'-* 2>&1",
    );
  });
});
