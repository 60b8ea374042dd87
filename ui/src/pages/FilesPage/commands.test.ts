import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { checkFolderName, existsCommand, placeUploadCommand, renameCommand, rootReadCommand, sha256Command } from './commands';
import { existingPath, readRootRead, shaOf } from './parse';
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
