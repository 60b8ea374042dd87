// A file's exact bytes as editor text and back, without changing a byte the
// operator did not change: UTF-8 only, one line-break style, no NUL.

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
