// File names as the page keeps them: texts in which a byte that is not part
// of valid UTF-8 stands as U+DC80..U+DCFF, so a command can address exactly
// that name again (pathWord); and the paths built from them.
import { shellQuote } from '../../lib/pure/quote';

const encoder = new TextEncoder();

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
