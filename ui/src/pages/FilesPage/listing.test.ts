import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { breadcrumb, childPath, displayName, parentPath, parseListing, pathWord } from './listing';

// Captured from the test server (ls of GNU coreutils 9.1, Debian 12) over a
// folder of awkward names, and as a login user on /root.
const fixture = (name: string) => readFileSync(path.join(__dirname, 'fixtures', name), 'utf8');

describe('parseListing', () => {
  const listing = parseListing(fixture('odd-names.txt'));
  const entries = listing.ok ? listing.entries : [];
  const byName = new Map(entries.map((entry) => [entry.name, entry]));

  it('keeps every name exactly, never "." or "..", and no total line', () => {
    expect(listing.ok).toBe(true);
    expect(entries.map((e) => e.name).sort()).toEqual(
      [
        ' lead',
        'a  b',
        'a b',
        'broken',
        'cnull',
        'devnull',
        'dir',
        'exe',
        'lat\uDCE9in',
        'lfile',
        'ltoetc',
        'nl\nname',
        'qu"o\\te',
        'trail ',
      ].sort(),
    );
  });

  it.each([
    ['a b', { permissions: '-rwsr-xr-x', isDir: false, size: 0, owner: 'root' }],
    ['dir', { permissions: 'drwxrwxrwt', isDir: true }],
    ['ltoetc', { isDir: true, linkTarget: '/etc' }],
    ['lfile', { isDir: false, linkTarget: 'a b' }],
    ['broken', { isDir: false, linkTarget: 'nowhere' }],
    ['cnull', { size: 0, isDir: false }],
    ['exe', { size: 1, modified: expect.stringMatching(/^\d{4}-\d\d-\d\d \d\d:\d\d$/) }],
  ])('reads %j', (name, expected) => {
    expect(byName.get(name)).toMatchObject(expected);
  });

  it('sorts directories (links to them included) before files', () => {
    expect(
      entries
        .slice(0, 2)
        .map((e) => e.name)
        .sort(),
    ).toEqual(['dir', 'ltoetc']);
  });

  it('tells an unreadable directory from an empty one', () => {
    expect(parseListing(fixture('unreadable.txt'))).toEqual({ ok: false, error: "ls: cannot open directory '/root': Permission denied" });
    expect(parseListing('total 0\n')).toEqual({ ok: false, error: '목록을 읽지 못했습니다' });
    expect(parseListing('total 0\nKOVRANE_RC=0\n')).toEqual({ ok: true, entries: [] });
  });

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
