import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { breadcrumb, childPath, displayName, parentPath, pathWord } from './names';

describe('displayName', () => {
  it('shows a raw byte as \\xNN', () => {
    expect(displayName('lat\uDCE9in')).toBe('lat\\xe9in');
  });
});

describe('pathWord', () => {
  // Each name, made real in a folder, is found again by the word built for it.
  it.each([['a  b'], [' lead'], ["it's"], ['nl\nname'], ['lat\uDCE9in'], ['ko 한글'], ['pct%s\\n']])('addresses %j exactly', (name) => {
    const dir = mkdtempSync(path.join(tmpdir(), 'kv-files-'));
    try {
      const bytes = Buffer.from(
        [...name].flatMap((c) => {
          const code = c.charCodeAt(0);
          return code >= 0xdc80 && code <= 0xdcff ? [code - 0xdc00] : [...Buffer.from(c)];
        }),
      );
      writeFileSync(Buffer.concat([Buffer.from(`${dir}/`), bytes]), 'x');
      const out = execFileSync('sh', ['-c', `cat -- ${pathWord(childPath(dir, name))}`]).toString();
      expect(out).toBe('x');
    } finally {
      rmSync(dir, { recursive: true });
    }
  });

  it('refuses a raw-byte name ending in a line break (a substitution would drop it)', () => {
    expect(() => pathWord('/x/a\uDCE9\n')).toThrow();
  });
});

describe('paths', () => {
  it.each([
    ['/var', '/'],
    ['/', '/'],
    ['/var/www/site', '/var/www'],
  ])('parent of %s is %s', (dir, parent) => expect(parentPath(dir)).toBe(parent));

  it('joins and splits', () => {
    expect(childPath('/', 'etc')).toBe('/etc');
    expect(childPath('/var', 'www')).toBe('/var/www');
    expect(breadcrumb('/var/www')).toEqual([
      { name: 'var', path: '/var' },
      { name: 'www', path: '/var/www' },
    ]);
  });
});
