// Readers of the Files page's output. A listing cannot confuse two files: ls
// prints every name C-quoted in the C locale, so blanks, line breaks, quotes
// and bytes that are not UTF-8 all arrive as plain ASCII escapes, and -F
// marks what a symbolic link points to ("/" for a directory). Pure; stray
// lines are skipped, nothing throws.
import { lines } from '../../lib/pure/parse';
import { beforeCut, RC_MARKER, statusOf } from '../../lib/pure/markers';
import { EXISTS_MARKER, HOME_TAG, REAL_TAG, SIZE_TAG, TOO_BIG_TAG } from './commands';
import { base64ToBytes } from '../../lib/pure/base64';
import { checkDestructivePath } from '../../lib/pure/guards';
import { bytesToName, displayName } from './names';

export interface FileEntry {
  permissions: string;
  owner: string;
  group: string;
  size: number;
  modified: string;
  name: string;
  isDir: boolean;
  /** The target text of a symbolic link, undefined for other entries. */
  linkTarget?: string;
}

const RC_MARKER_PREFIX = `${RC_MARKER}=`;
const encoder = new TextEncoder();
const ESCAPES: Record<string, number> = { a: 7, b: 8, f: 12, n: 10, r: 13, t: 9, v: 11, '"': 34, '\\': 92, '?': 63, "'": 39 };

/** Reads one C-quoted string starting at `at` (a '"'); answers the name and the index after the closing quote. */
export function readQuoted(text: string, at: number): { name: string; end: number } | null {
  if (text[at] !== '"') return null;
  // Most names carry no escape: their text is taken as it stands.
  const close = text.indexOf('"', at + 1);
  const escape = text.indexOf('\\', at + 1);
  if (close > at && (escape < 0 || escape > close)) return { name: text.slice(at + 1, close), end: close + 1 };
  const bytes: number[] = [];
  let i = at + 1;
  while (i < text.length) {
    const c = text[i];
    if (c === '"') return { name: bytesToName(bytes), end: i + 1 };
    if (c !== '\\') {
      bytes.push(...encoder.encode(c));
      i += 1;
      continue;
    }
    const next = text[i + 1];
    if (next === undefined) return null;
    const octal = /^[0-7]{1,3}/.exec(text.slice(i + 1, i + 4));
    if (octal) {
      bytes.push(parseInt(octal[0], 8) & 0xff);
      i += 1 + octal[0].length;
    } else if (next in ESCAPES) {
      bytes.push(ESCAPES[next]);
      i += 2;
    } else {
      bytes.push(...encoder.encode(next));
      i += 2;
    }
  }
  return null;
}

const LINE = /^([-bcdlps])([-rwxsStT]{9})[.+@]?\s+\d+\s+(\S+)\s+(\S+)\s+(\d+|\d+,\s*\d+)\s+(\d{4}-\d\d-\d\d \d\d:\d\d)\s+(?=")/;

/** One listing line, or null for the total line and anything unexpected. */
export function parseLine(line: string): FileEntry | null {
  const match = LINE.exec(line);
  if (!match) return null;
  const [head, type, bits, owner, group, size, modified] = match;
  const quoted = readQuoted(line, head.length);
  if (!quoted) return null;
  const rest = line.slice(quoted.end);
  let linkTarget: string | undefined;
  let indicator = rest;
  if (type === 'l' && rest.startsWith(' -> ')) {
    const target = readQuoted(rest, 4);
    if (!target) return null;
    linkTarget = target.name;
    indicator = rest.slice(target.end);
  }
  return {
    permissions: type + bits,
    owner,
    group,
    size: /^\d+$/.test(size) ? Number(size) : 0,
    modified,
    name: quoted.name,
    // A link to a directory is entered like one (ls marks its target with "/").
    isDir: type === 'd' || (type === 'l' && indicator === '/'),
    ...(linkTarget !== undefined ? { linkTarget } : {}),
  };
}

/** `cut`: the directory held more than one answer can carry; the entries are those read. */
export type Listing = { ok: true; entries: FileEntry[]; cut: boolean } | { ok: false; error: string };

const collator = new Intl.Collator(undefined, { numeric: false });

/** Directories first, then by name in the locale's order. */
export function sortEntries(entries: FileEntry[]): FileEntry[] {
  return entries.sort((a, b) => (a.isDir === b.isDir ? collator.compare(a.name, b.name) : a.isDir ? -1 : 1));
}

/** The whole answer of listCommand: its exit status decides; an unreadable directory is told apart from an empty one. */
export function parseListing(output: string): Listing {
  const read = beforeCut(output);
  const status = read.cut ? 0 : statusOf(output);
  const all = lines(read.text);
  if (status === null) return { ok: false, error: '목록을 읽지 못했습니다' };
  let at = all.length;
  if (!read.cut) {
    at -= 1;
    while (at > 0 && !all[at].trim().startsWith(RC_MARKER_PREFIX)) at--;
  }
  const body = all.slice(0, at);
  if (status !== 0) {
    const said = body.filter((line) => line.startsWith('ls:')).join('\n') || body.join('\n');
    return { ok: false, error: said.trim() || '목록을 읽지 못했습니다' };
  }
  const entries: FileEntry[] = [];
  for (const line of body) {
    const entry = parseLine(line);
    if (entry && entry.name !== '.' && entry.name !== '..') entries.push(entry);
  }
  return { ok: true, entries: sortEntries(entries), cut: read.cut };
}

/** What `existsCommand` found: the existing path, or null. */
export function existingPath(output: string): string | null {
  const line = output.split('\n').find((l) => l.startsWith(`${EXISTS_MARKER} `));
  return line ? line.slice(EXISTS_MARKER.length + 1) : null;
}

/** What resolveCommand found: the real path (any bytes kept) and the accounts' home folders, or null. */
export function readResolved(output: string): { real: string; homes: string[] } | null {
  const all = lines(output).map((line) => line.trim());
  const encoded = all.find((line) => line.startsWith(REAL_TAG))?.slice(REAL_TAG.length);
  if (!encoded) return null;
  let real: string;
  try {
    real = bytesToName([...base64ToBytes(encoded)]);
  } catch {
    return null;
  }
  const homes = all.filter((line) => line.startsWith(HOME_TAG)).map((line) => line.slice(HOME_TAG.length));
  return { real, homes };
}

/**
 * Where a recursive change of `path` may go, judged on resolveCommand's
 * answer: the guard sees the named path and the real one, with every
 * account's home folder; a refusal names both when a link lies between.
 */
export function recursiveTarget(path: string, output: string): { path: string } | { refusal: string } {
  const resolved = readResolved(output);
  if (!resolved) return { refusal: `경로를 확인하지 못했습니다${output.trim() ? `\n${output.trim()}` : ''}` };
  const refusal = checkDestructivePath(path, resolved.homes) ?? checkDestructivePath(resolved.real, resolved.homes);
  if (!refusal) return { path: resolved.real };
  return { refusal: resolved.real === path ? refusal : `${refusal} (${displayName(path)} → ${displayName(resolved.real)})` };
}

/** The checksum printed by sha256Command, or null. */
export function shaOf(output: string): string | null {
  const match = /^KOVRANE_SHA=([0-9a-f]{64})$/m.exec(output);
  return match ? match[1] : null;
}

/** The archive the folder-download job printed, or null. */
export function archiveOf(tail: readonly string[]): string | null {
  for (const line of tail) {
    const match = /^KOVRANE_ARCHIVE=(\/tmp\/kovrane-dl-[A-Za-z0-9]+\/archive\.tar\.gz)$/.exec(line.trim());
    if (match) return match[1];
  }
  return null;
}

/** The octal mode of a permission text: four digits when setuid, setgid or sticky is set. */
export function modeOf(permissions: string): string {
  const bits = permissions.slice(1, 10);
  if (bits.length !== 9) return '';
  let special = 0;
  const digits: number[] = [];
  for (let group = 0; group < 3; group++) {
    const [r, w, x] = bits.slice(group * 3, group * 3 + 3);
    let digit = (r === 'r' ? 4 : 0) + (w === 'w' ? 2 : 0);
    if (x === 'x' || x === 's' || x === 't') digit += 1;
    if (x === 's' || x === 'S') special += group === 0 ? 4 : 2;
    if (x === 't' || x === 'T') special += 1;
    digits.push(digit);
  }
  return `${special ? special : ''}${digits.join('')}`;
}

/** True when two mode texts name the same mode ("0644" and "644"). */
export function sameMode(a: string, b: string): boolean {
  return parseInt(a, 8) === parseInt(b, 8);
}

/** A file's bytes as the root read printed them (rootReadCommand), or why there are none. */
export function readRootRead(output: string): { data: string; size: number } | { error: string } {
  if (output.includes(TOO_BIG_TAG)) return { error: '파일이 너무 큽니다 (root로 읽을 수 있는 크기 초과)' };
  const sizeLine = output.split('\n').find((line) => line.startsWith(SIZE_TAG));
  if (!sizeLine) return { error: output.trim() };
  const size = Number(sizeLine.slice(SIZE_TAG.length));
  const body = output.slice(output.indexOf(sizeLine) + sizeLine.length);
  return { data: body.replace(/[^A-Za-z0-9+/=]/g, ''), size };
}
