// Values between the server and the grid. The page reads names and cells as
// HEX() of their UTF-8 text: hex digits pass the pseudo-terminal and the
// output cleaning untouched (a carriage return, an escape character or a tab
// inside a value would not), and SQL NULL comes back as the word NULL, which
// hex never spells. Values go back as hex literals, which mean the same bytes
// whatever the server's sql_mode or character set.

const encoder = new TextEncoder();

export function hexOfBytes(bytes: Uint8Array): string {
  let hex = '';
  for (const byte of bytes) hex += byte.toString(16).padStart(2, '0');
  return hex.toUpperCase();
}

export function hexOfText(text: string): string {
  return hexOfBytes(encoder.encode(text));
}

/** The bytes of a hex text; null when it is not hex. */
export function bytesOfHex(hex: string): Uint8Array | null {
  if (hex.length % 2 !== 0 || !/^[0-9A-Fa-f]*$/.test(hex)) return null;
  const bytes = new Uint8Array(hex.length / 2);
  for (let i = 0; i < bytes.length; i++) bytes[i] = Number.parseInt(hex.slice(i * 2, i * 2 + 2), 16);
  return bytes;
}

/** The text of a hex field: "NULL" is null; undefined when the field is not hex of UTF-8. */
export function textOfHex(field: string | undefined): string | null | undefined {
  if (field === undefined) return undefined;
  if (field === 'NULL') return null;
  const bytes = bytesOfHex(field.trim());
  if (bytes === null) return undefined;
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return undefined;
  }
}

/** A text as an SQL literal of exactly its characters, under every sql_mode. */
export function textLiteral(text: string): string {
  return text === '' ? "''" : `_utf8mb4 X'${hexOfText(text)}'`;
}

/** Bytes (given as hex) as an SQL literal; anything but hex digits is refused, never put into the statement. */
export function bytesLiteral(hex: string): string {
  if (bytesOfHex(hex) === null) throw new Error(`이진 값이 16진수가 아닙니다: ${hex.slice(0, 40)}`);
  return hex === '' ? "X''" : `X'${hex.toUpperCase()}'`;
}
