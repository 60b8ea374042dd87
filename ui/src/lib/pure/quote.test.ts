import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import { shellQuote } from './quote';

describe('shellQuote', () => {
  // Each value goes through a real shell and must come back byte for byte.
  it.each([
    ['plain', 'nginx.service'],
    ['single quotes', "it's 'quoted'"],
    ['substitutions', '$(reboot) `id` ${HOME}'],
    ['separators', 'a; rm -rf / && b | c > d'],
    ['backslashes (systemd escapes)', 'dev-disk-by\\x2duuid.swap'],
    ['Korean and blanks', ' 안녕 하세요 '],
    ['newline', 'one\ntwo'],
    ['empty', ''],
  ])('%s survive a shell unchanged', (_name, value) => {
    const echoed = execFileSync('/bin/sh', ['-c', `printf %s ${shellQuote(value)}`], { encoding: 'utf8' });
    expect(echoed).toBe(value);
  });

  it("writes each single quote as '\\''", () => {
    expect(shellQuote("a'b")).toBe("'a'\\''b'");
  });
});
