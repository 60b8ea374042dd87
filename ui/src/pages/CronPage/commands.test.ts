// The add and delete commands run in the machine's own POSIX sh (dash on
// Debian, as on the servers) against a crontab program that fails on demand:
// a crontab that cannot be read must never be replaced.
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { withMarker } from '../../lib/pure/markers';
import { addCommand, deleteCommand, runNowCommand } from './commands';

let dir: string;
beforeEach(() => {
  dir = mkdtempSync(path.join(os.tmpdir(), 'kovrane-cron-'));
});
afterEach(() => rmSync(dir, { recursive: true, force: true }));

/** A crontab program: "-l" prints the stored table or fails as `readFault` says; a file argument is installed. */
function fakeCrontab(stored: string | null, readFault?: string) {
  const table = path.join(dir, 'table');
  if (stored !== null) writeFileSync(table, stored);
  const script = [
    '#!/bin/sh',
    'last=; for a in "$@"; do last=$a; done',
    'if [ "$last" = -l ]; then',
    readFault
      ? `  echo ${JSON.stringify(readFault)} >&2; exit 1`
      : `  [ -e "${table}" ] || { echo "no crontab for www-data" >&2; exit 1; }; cat "${table}"; exit 0`,
    'fi',
    `cat "$last" > "${table}"; echo installed >> "${dir}/installs"`,
  ].join('\n');
  writeFileSync(path.join(dir, 'crontab'), script);
  chmodSync(path.join(dir, 'crontab'), 0o755);
  return table;
}

function run(command: string, line: string): string {
  writeFileSync(path.join(dir, 'line'), `${line}\n`);
  return execFileSync('sh', ['-c', withMarker(command)], {
    encoding: 'utf8',
    env: { ...process.env, PATH: `${dir}:${process.env.PATH}`, KOVRANE_CRONLINE: path.join(dir, 'line') },
  });
}

const installs = () =>
  existsSync(path.join(dir, 'installs')) ? readFileSync(path.join(dir, 'installs'), 'utf8').split('\n').filter(Boolean).length : 0;

describe('crontab changes', () => {
  it.each([
    ['add', addCommand('www-data')],
    ['delete', deleteCommand('www-data')],
  ])('%s never installs when the crontab cannot be read', (_what, command) => {
    fakeCrontab('0 1 * * * keep me\n', 'crontab: cannot open spool');
    const output = run(command, '0 1 * * * keep me');
    expect(output).toContain('crontab: cannot open spool');
    expect(output).toContain('KOVRANE_FAIL');
    expect(installs()).toBe(0);
  });

  it('adds to a missing crontab and to one without a final line feed, exactly as written', () => {
    const table = fakeCrontab(null);
    expect(run(addCommand('www-data'), `0 2 * * * printf 'a\\tb\\c' "$x"`)).toContain('KOVRANE_OK');
    expect(readFileSync(table, 'utf8')).toBe(`0 2 * * * printf 'a\\tb\\c' "$x"\n`);
    writeFileSync(table, '0 3 * * * last');
    expect(run(addCommand('www-data'), '5 4 * * * next')).toContain('KOVRANE_OK');
    expect(readFileSync(table, 'utf8')).toBe('0 3 * * * last\n5 4 * * * next\n');
  });

  it('deletes every copy of the line as written and nothing that only reads alike', () => {
    const table = fakeCrontab('0\t5 * * * echo a\n0 5 * * * echo a\n# note\n0\t5 * * * echo a\n');
    expect(run(deleteCommand('www-data'), '0\t5 * * * echo a')).toContain('KOVRANE_OK');
    expect(readFileSync(table, 'utf8')).toBe('0 5 * * * echo a\n# note\n');
  });

  it('deletes the only line to an empty crontab, and reports a line that is not there', () => {
    const table = fakeCrontab('0 5 * * * only\n');
    expect(run(deleteCommand('www-data'), '0 5 * * * only')).toContain('KOVRANE_OK');
    expect(readFileSync(table, 'utf8')).toBe('');
    const output = run(deleteCommand('www-data'), '0 5 * * * only');
    expect(output).toContain('크론탭에 그 줄이 없습니다');
    expect(output).toContain('KOVRANE_FAIL');
  });
});

describe('run now', () => {
  it('runs the command from its file as the crontab user under sh: the command never stands in the text', () => {
    expect(runNowCommand('www-data')).toBe(`runuser -u 'www-data' -- sh -c "$(cat -- "$KOVRANE_CRONCMD")" 2>&1`);
    // The file's text reaches sh as one argument, exactly (a stand-in for runuser passes it on).
    const command = `printf '%s|' "it's"  'pw=$3cr3t' "\\t"`;
    writeFileSync(path.join(dir, 'cmd'), command);
    writeFileSync(path.join(dir, 'runuser'), '#!/bin/sh\nshift 3\nexec "$@"\n');
    chmodSync(path.join(dir, 'runuser'), 0o755);
    const output = execFileSync('sh', ['-c', runNowCommand('www-data')], {
      encoding: 'utf8',
      env: { ...process.env, PATH: `${dir}:${process.env.PATH}`, KOVRANE_CRONCMD: path.join(dir, 'cmd') },
    });
    expect(output).toBe("it's|pw=$3cr3t|\\t|");
  });
});
