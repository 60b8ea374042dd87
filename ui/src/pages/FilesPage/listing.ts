// Reading a directory listing that cannot confuse two files. ls prints every
// name C-quoted in the C locale, so blanks, line breaks, quotes and bytes that
// are not UTF-8 all arrive as plain ASCII escapes, and -F marks what a
// symbolic link points to ("/" for a directory). Names are kept as texts in
// which a byte that is not part of valid UTF-8 stands as U+DC80..U+DCFF, so a
// command can address exactly that name again (see pathWord).
import { lines } from '../../lib/pure/parse';
import { shellQuote } from '../../lib/pure/quote';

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

export const RC_PREFIX = 'KOVRANE_RC=';

/** Lists {dir} as the login user (-H: a link to a directory lists its target); errors and the exit status are printed so an unreadable directory is told apart from an empty one. */
export function listCommand(dir: string): string {
  return `LC_ALL=C ls -laFH --quoting-style=c --time-style=long-iso -- ${pathWord(dir)} 2>&1; echo "${RC_PREFIX}$?"`;
}

/** Bytes as text: valid UTF-8 decoded, every other byte as U+DC80 + byte. */
export function bytesToName(bytes: readonly number[]): string {
  let out = '';
  let i = 0;
  while (i < bytes.length) {
    const b = bytes[i];
    const need = b < 0x80 ? 0 : b >= 0xc2 && b <= 0xdf ? 1 : b >= 0xe0 && b <= 0xef ? 2 : b >= 0xf0 && b <= 0xf4 ? 3 : -1;
    if (need === 0) {
      out += String.fromCharCode(b);
      i += 1;
      continue;
    }
    if (need > 0 && i + need < bytes.length) {
      const slice = bytes.slice(i, i + need + 1);
      if (slice.slice(1).every((c) => (c & 0xc0) === 0x80)) {
        const decoded = new TextDecoder('utf-8', { fatal: false }).decode(new Uint8Array(slice));
        // Overlong forms and surrogates decode to U+FFFD: those bytes stay escaped.
        if (!decoded.includes('\uFFFD')) {
          out += decoded;
          i += need + 1;
          continue;
        }
      }
    }
    out += String.fromCharCode(0xdc00 + b);
    i += 1;
  }
  return out;
}

/** The bytes of a name made by bytesToName. */
export function nameToBytes(name: string): number[] {
  const bytes: number[] = [];
  for (const char of name) {
    const code = char.codePointAt(0) ?? 0;
    if (code >= 0xdc80 && code <= 0xdcff) bytes.push(code - 0xdc00);
    else bytes.push(...encoder.encode(char));
  }
  return bytes;
}

/** True when the name holds bytes that are not UTF-8 (it cannot travel as a JSON text). */
export function hasRawBytes(name: string): boolean {
  return /[\uDC80-\uDCFF]/.test(name);
}

/** The name as shown: a raw byte as "\xNN". */
export function displayName(name: string): string {
  return name.replace(/[\uDC80-\uDCFF]/g, (c) => `\\x${(c.charCodeAt(0) - 0xdc00).toString(16).padStart(2, '0')}`);
}

/**
 * A path as one shell word. A UTF-8 path is single-quoted; one with raw bytes
 * is rebuilt by printf from octal escapes. A command substitution drops final
 * line breaks, so such a path ending in one is refused rather than turned into
 * another file's path.
 */
export function pathWord(path: string): string {
  if (!hasRawBytes(path)) return shellQuote(path);
  if (path.endsWith('\n')) throw new Error(`이 이름은 명령에 쓸 수 없습니다: ${displayName(path)}`);
  const format = nameToBytes(path)
    .map((b) => (/[A-Za-z0-9/._-]/.test(String.fromCharCode(b)) ? String.fromCharCode(b) : `\\${b.toString(8).padStart(3, '0')}`))
    .join('');
  return `"$(printf '${format}')"`;
}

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

export type Listing = { ok: true; entries: FileEntry[] } | { ok: false; error: string };

const collator = new Intl.Collator(undefined, { numeric: false });

/** Directories first, then by name in the locale's order. */
export function sortEntries(entries: FileEntry[]): FileEntry[] {
  return entries.sort((a, b) => (a.isDir === b.isDir ? collator.compare(a.name, b.name) : a.isDir ? -1 : 1));
}

/** The whole answer of listCommand. */
export function parseListing(output: string): Listing {
  const all = lines(output);
  let end = all.length;
  while (end > 0 && all[end - 1].trim() === '') end--;
  const last = all[end - 1]?.trim() ?? '';
  if (!last.startsWith(RC_PREFIX)) return { ok: false, error: '목록을 읽지 못했습니다' };
  const body = all.slice(0, end - 1);
  if (last !== `${RC_PREFIX}0`) {
    const said = body.filter((line) => line.startsWith('ls:')).join('\n') || body.join('\n');
    return { ok: false, error: said.trim() || '목록을 읽지 못했습니다' };
  }
  const entries: FileEntry[] = [];
  for (const line of body) {
    const entry = parseLine(line);
    if (entry && entry.name !== '.' && entry.name !== '..') entries.push(entry);
  }
  return { ok: true, entries: sortEntries(entries) };
}

/** {dir}/{name}, with "/" as the parent not doubled. */
export function childPath(dir: string, name: string): string {
  return dir === '/' ? `/${name}` : `${dir.replace(/\/+$/, '')}/${name}`;
}

/** The parent of {dir}; "/" stays "/". */
export function parentPath(dir: string): string {
  const segments = dir.split('/').filter(Boolean);
  return `/${segments.slice(0, -1).join('/')}`;
}

/** The breadcrumb: each segment with the path it lists. */
export function breadcrumb(dir: string): { name: string; path: string }[] {
  const segments = dir.split('/').filter(Boolean);
  return segments.map((name, index) => ({ name, path: `/${segments.slice(0, index + 1).join('/')}` }));
}
