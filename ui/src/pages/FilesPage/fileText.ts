// Which files the page offers to edit, and turning a file's exact bytes into
// editor text and back without changing a byte the operator did not change.

const EDITABLE = new Set(
  'txt md html htm css js ts jsx tsx json xml yml yaml toml ini conf cfg sh bash py php rb go rs java c h cpp sql env log htaccess gitignore dockerfile makefile csv svg'.split(
    ' ',
  ),
);
const IMAGE = new Set('jpg jpeg png gif bmp webp ico svg'.split(' '));
const BINARY = new Set('zip tar gz bz2 xz 7z rar exe bin so dll o pdf doc docx xls xlsx ppt pptx mp3 mp4 avi mkv mov wav flac'.split(' '));

/** The text after the last ".", lower case; "" without a ".". */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
}

export function isEditable(name: string, isDir: boolean): boolean {
  if (isDir) return false;
  const ext = extensionOf(name);
  return EDITABLE.has(ext) || ext === '' || name.startsWith('.');
}

/** Opened as information (stat and file) rather than text; the image set is tested first. */
export function opensAsInfo(name: string): boolean {
  const ext = extensionOf(name);
  return IMAGE.has(ext) || BINARY.has(ext);
}

export type IconKind = 'folder' | 'image' | 'video' | 'music' | 'archive' | 'code' | 'text' | 'file';

export function iconKind(name: string, isDir: boolean): IconKind {
  if (isDir) return 'folder';
  const ext = extensionOf(name);
  if (IMAGE.has(ext)) return 'image';
  if (['mp4', 'avi', 'mkv', 'mov'].includes(ext)) return 'video';
  if (['mp3', 'wav', 'flac'].includes(ext)) return 'music';
  if (['zip', 'tar', 'gz', 'bz2', 'xz', '7z', 'rar'].includes(ext)) return 'archive';
  if (['js', 'ts', 'py', 'php', 'rb', 'go', 'rs', 'java', 'c', 'cpp', 'h', 'sh'].includes(ext)) return 'code';
  if (['html', 'htm', 'css', 'json', 'xml', 'yml', 'yaml', 'md', 'txt', 'conf', 'ini', 'sql', 'env', 'log'].includes(ext)) return 'text';
  return 'file';
}

/** Files larger than this open read-only (the editor holds the whole text). */
export const EDIT_LIMIT = 5 * 1024 * 1024;

export type Eol = '\n' | '\r\n';

/** A file the editor may change: its text with LF line breaks and the line break style to write back. */
export interface EditableText {
  text: string;
  eol: Eol;
}

/** Why a file cannot be edited, or its text. */
export type Decoded = { ok: true; value: EditableText } | { ok: false; reason: string; preview: string };

/**
 * The editor text of a file's bytes: UTF-8 without NUL, line breaks all LF or
 * all CRLF (a mix, or a lone CR, could not be written back as it was).
 */
export function decodeText(bytes: Uint8Array): Decoded {
  const preview = new TextDecoder('utf-8').decode(bytes.subarray(0, 64 * 1024));
  if (bytes.length > EDIT_LIMIT) return { ok: false, reason: '파일이 너무 큽니다 (5 MB 초과) — 읽기 전용', preview };
  if (bytes.includes(0)) return { ok: false, reason: '텍스트 파일이 아닙니다 (NUL 바이트) — 읽기 전용', preview };
  let text: string;
  try {
    text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return { ok: false, reason: 'UTF-8 텍스트가 아닙니다 — 읽기 전용', preview };
  }
  const crlf = (text.match(/\r\n/g) ?? []).length;
  const cr = (text.match(/\r/g) ?? []).length;
  const lf = (text.match(/\n/g) ?? []).length;
  if (crlf > 0 && crlf === cr && crlf === lf) return { ok: true, value: { text: text.replace(/\r\n/g, '\n'), eol: '\r\n' } };
  if (cr === 0) return { ok: true, value: { text, eol: '\n' } };
  return { ok: false, reason: '줄 끝 형식이 섞여 있습니다 (CR/CRLF) — 읽기 전용', preview: text };
}

/** The bytes-to-be of an edited text: its line breaks in the file's style. */
export function encodeText(text: string, eol: Eol): string {
  const lf = text.replace(/\r\n/g, '\n');
  return eol === '\r\n' ? lf.replace(/\n/g, '\r\n') : lf;
}
