import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { archiveOf, existingPath, modeOf, parseListing, readRootRead, sameMode, shaOf } from './parse';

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
    expect(parseListing('total 0\nKOVRANE_RC=0\n')).toEqual({ ok: true, entries: [], cut: false });
    expect(parseListing("ls: cannot access '/nope': No such file or directory\nKOVRANE_RC=2\n")).toEqual({
      ok: false,
      error: "ls: cannot access '/nope': No such file or directory",
    });
  });

  it('shows what was read of a listing the core cut at its size limit, and says so', () => {
    // The core keeps the first bytes, breaking a line, and adds its own line.
    const whole = fixture('odd-names.txt');
    const cutAt = whole.indexOf('"exe"');
    const cut = parseListing(`${whole.slice(0, cutAt + 2)}\n... (output truncated) ...\n`);
    expect(cut.ok && cut.cut).toBe(true);
    const names = cut.ok ? cut.entries.map((e) => e.name) : [];
    expect(names.length).toBeGreaterThan(0);
    expect(names).not.toContain('exe');
    expect(names.every((name) => entries.some((e) => e.name === name))).toBe(true);
  });
});

describe('modeOf', () => {
  it.each([
    ['-rw-r--r--', '644'],
    ['drwxr-xr-x', '755'],
    ['-rw-------', '600'],
    ['-rwsr-xr-x', '4755'],
    ['drwxrwsr-x', '2775'],
    ['drwxrwxrwt', '1777'],
    ['-rwSr--r--', '4644'],
    ['lrwxrwxrwx', '777'],
  ])('%s is %s', (permissions, mode) => expect(modeOf(permissions)).toBe(mode));

  it('compares modes by value', () => {
    expect(sameMode('0644', '644')).toBe(true);
    expect(sameMode('755', '644')).toBe(false);
  });
});

describe('readers of the changing commands', () => {
  it.each([
    ['an existing path', 'profile line\nKOVRANE_EXISTS /var/www/a b\n', '/var/www/a b'],
    ['none', 'profile line\n', null],
  ])('existingPath: %s', (_what, output, expected) => expect(existingPath(output)).toBe(expected));

  it.each([
    ['a checksum', `KOVRANE_SHA=${'ab'.repeat(32)}\n`, 'ab'.repeat(32)],
    ['sha256sum complaining', 'sha256sum: /x: No such file or directory\n', null],
    ['a short one', 'KOVRANE_SHA=abc\n', null],
  ])('shaOf: %s', (_what, output, expected) => expect(shaOf(output)).toBe(expected));

  it.each([
    [
      'the archive line',
      ["tar: Removing leading `/'", 'KOVRANE_ARCHIVE=/tmp/kovrane-dl-Ab12Cd34Ef/archive.tar.gz'],
      '/tmp/kovrane-dl-Ab12Cd34Ef/archive.tar.gz',
    ],
    ['a path outside the private folder', ['KOVRANE_ARCHIVE=/etc/passwd'], null],
    ['nothing', [], null],
  ])('archiveOf: %s', (_what, tail, expected) => expect(archiveOf(tail)).toBe(expected));

  it.each([
    ['bytes with their size', 'profile\nKOVRANE_SIZE=4\nYQ0K\nYg==\n', { data: 'YQ0KYg==', size: 4 }],
    ['a file over the limit', 'KOVRANE_TOO_BIG\n', { error: '파일이 너무 큽니다 (root로 읽을 수 있는 크기 초과)' }],
    ['the refusal, in its words', '읽을 수 없는 파일입니다\n', { error: '읽을 수 없는 파일입니다' }],
  ])('readRootRead: %s', (_what, output, expected) => expect(readRootRead(output)).toEqual(expected));
});
