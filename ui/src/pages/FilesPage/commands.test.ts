import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  checkFolderName,
  existsCommand,
  placeUploadCommand,
  regularCommand,
  REGULAR_TAG,
  renameCommand,
  resolveCommand,
  rootReadCommand,
  sha256Command,
} from './commands';
import { existingPath, readRootRead, recursiveTarget, shaOf } from './parse';
import { bytesToName } from './names';
import { decodeText, encodeText, isEditable, opensAsInfo } from './fileText';

const sh = (command: string) => execFileSync('sh', ['-c', command]).toString();

describe('name checks', () => {
  it.each([['a;b'], ['x$y'], ['a|b'], ['a/b'], ['..'], ['.'], ['  ']])('refuses the folder name %j', (name) =>
    expect(checkFolderName(name)).toBe(false),
  );
  it('accepts a plain folder name', () => expect(checkFolderName('new dir')).toBe(true));
});

describe('commands against real files', () => {
  let dir: string;
  beforeEach(() => {
    dir = mkdtempSync(path.join(tmpdir(), 'kv-files-'));
  });
  afterEach(() => rmSync(dir, { recursive: true, force: true }));

  it('finds an existing destination, inside a directory too, and a dangling link', () => {
    writeFileSync(`${dir}/b.txt`, 'b');
    mkdirSync(`${dir}/sub`);
    writeFileSync(`${dir}/sub/a.txt`, 'a');
    sh(`ln -s nowhere ${dir}/dangling`);
    expect(existingPath(sh(existsCommand(`${dir}/b.txt`, 'a.txt', true)))).toBe(`${dir}/b.txt`);
    expect(existingPath(sh(existsCommand(`${dir}/sub`, 'a.txt', true)))).toBe(`${dir}/sub/a.txt`);
    expect(existingPath(sh(existsCommand(`${dir}/sub`, 'c.txt', true)))).toBeNull();
    expect(existingPath(sh(existsCommand(`${dir}/dangling`, 'x', false)))).toBe(`${dir}/dangling`);
  });

  it('renames onto a name without entering a directory of that name', () => {
    writeFileSync(`${dir}/a`, 'a');
    mkdirSync(`${dir}/b`);
    writeFileSync(`${dir}/b/keep`, 'k');
    expect(() => sh(renameCommand(`${dir}/a`, `${dir}/b`))).toThrow();
    expect(readFileSync(`${dir}/b/keep`, 'utf8')).toBe('k');
  });

  it('places an upload over a target and keeps the target mode', () => {
    writeFileSync(`${dir}/t.sh`, 'old', { mode: 0o750 });
    writeFileSync(`${dir}/.t.sh.part`, 'new', { mode: 0o644 });
    sh(placeUploadCommand(`${dir}/.t.sh.part`, `${dir}/t.sh`));
    expect(readFileSync(`${dir}/t.sh`, 'utf8')).toBe('new');
    expect(statSync(`${dir}/t.sh`).mode & 0o777).toBe(0o750);
    expect(existsSync(`${dir}/.t.sh.part`)).toBe(false);
  });

  it('prints a checksum and the exact bytes with their size', () => {
    writeFileSync(`${dir}/f`, 'a\r\nb');
    expect(shaOf(sh(sha256Command(`${dir}/f`)))).toBe(createHash('sha256').update('a\r\nb').digest('hex'));
    expect(shaOf(sh(`(${sha256Command(`${dir}/missing`)}) || true`))).toBeNull();
    const read = readRootRead(sh(rootReadCommand(`${dir}/f`, 100)));
    expect(read).toMatchObject({ size: 4 });
    expect('data' in read && Buffer.from(read.data, 'base64').toString()).toBe('a\r\nb');
    expect(readRootRead(sh(rootReadCommand(`${dir}/f`, 3)))).toEqual({ error: '파일이 너무 큽니다 (root로 읽을 수 있는 크기 초과)' });
  });

  // dash is the shell the server runs these in: its echo rewrites backslashes.
  it.each([['back\\slash'], ['line\nbreak'], ['both\\n\n'], ['-dash']])('checksums the file named %j under dash', (name) => {
    writeFileSync(path.join(dir, name), 'x');
    const output = execFileSync('dash', ['-c', sha256Command(path.join(dir, name))]).toString();
    expect(shaOf(output)).toBe(createHash('sha256').update('x').digest('hex'));
  });

  it('tells where a recursive change through a link lands, with every account home for the guard', () => {
    mkdirSync(`${dir}/real/inner`, { recursive: true });
    sh(`ln -s ${dir}/real ${dir}/link && ln -s /etc ${dir}/toetc`);
    const real = (target: string, keepLast: boolean) => recursiveTarget(target, sh(`(${resolveCommand(target, keepLast)}) || true`));
    expect(real(`${dir}/link`, false)).toEqual({ path: `${dir}/real` });
    expect(real(`${dir}/link/inner`, true)).toEqual({ path: `${dir}/real/inner` });
    // rm removes the link itself: only the folders above it are resolved.
    expect(real(`${dir}/link`, true)).toEqual({ path: `${dir}/link` });
    expect(real(`${dir}/toetc`, false)).toEqual({ refusal: `최상위 디렉터리는 대상이 될 수 없습니다: /etc (${dir}/toetc → /etc)` });
    // An account's home that is no top-level folder (the guard refuses those anyway), e.g. daemon's /usr/sbin.
    const home = sh(
      `getent passwd | cut -d: -f6 | grep -E '^/[^/]+/[^/]+$' | grep -vx /var/www | while read -r h; do [ "$(readlink -f "$h")" = "$h" ] && echo "$h"; done | head -n 1`,
    ).trim();
    expect(home).not.toBe('');
    expect(real(home, false)).toEqual({ refusal: `사용자 홈 디렉터리 자체는 대상이 될 수 없습니다: ${home}` });
    expect(real(`${dir}/gone/deeper`, false)).toMatchObject({ refusal: expect.stringContaining('경로를 확인하지 못했습니다') });
  });

  it('keeps a name that is not UTF-8 while resolving it', () => {
    const raw = bytesToName([...Buffer.from('lat'), 0xe9, ...Buffer.from('in')]);
    mkdirSync(Buffer.from(`${dir}/lat\xe9in`, 'latin1'));
    expect(recursiveTarget(`${dir}/${raw}`, sh(resolveCommand(`${dir}/${raw}`, false)))).toEqual({ path: `${dir}/${raw}` });
  });

  it('opens only regular files (a link to one too): a device or a FIFO is never read', () => {
    writeFileSync(`${dir}/plain`, 'p');
    sh(`mkfifo ${dir}/fifo && ln -s plain ${dir}/lplain && ln -s /dev/zero ${dir}/lzero`);
    const regular = (name: string) => sh(regularCommand(`${dir}/${name}`)).includes(REGULAR_TAG);
    expect(['plain', 'lplain', 'fifo', 'lzero'].map(regular)).toEqual([true, true, false, false]);
    expect(sh(regularCommand('/dev/zero'))).toBe('');
  });
});

describe('editor text', () => {
  const bytes = (text: string) => new TextEncoder().encode(text);

  it.each([
    ['LF with a final newline', 'a\nb\n', '\n'],
    ['LF without one', 'a\nb', '\n'],
    ['CRLF', 'a\r\nb\r\n', '\r\n'],
    ['a line reading the old end marker', 'x\nKOVRANE_EOF\ny\n', '\n'],
  ])('%s comes back byte for byte', (_what, text, eol) => {
    const decoded = decodeText(bytes(text));
    expect(decoded.ok).toBe(true);
    if (!decoded.ok) return;
    expect(decoded.value.eol).toBe(eol);
    expect(decoded.value.text.includes('\r')).toBe(false);
    expect(encodeText(decoded.value.text, decoded.value.eol)).toBe(text);
  });

  it.each([
    ['a NUL byte', new Uint8Array([97, 0, 98])],
    ['Latin-1', new Uint8Array([0x63, 0x61, 0x66, 0xe9])],
    ['mixed line ends', bytes('a\r\nb\nc')],
    ['a lone CR', bytes('a\rb')],
  ])('refuses to edit %s', (_what, data) => {
    expect(decodeText(data).ok).toBe(false);
  });

  it.each([
    ['.env', true, false],
    ['Makefile', true, false],
    ['photo.png', false, true],
    ['icon.svg', true, true],
    ['app.tar.gz', false, true],
  ])('%s: editable %s, info view %s', (name, editable, info) => {
    expect(isEditable(name, false)).toBe(editable);
    expect(opensAsInfo(name)).toBe(info);
  });
});
