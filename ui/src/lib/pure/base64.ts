// Base64 of raw bytes, the form the core and the pages' commands use to carry
// bytes that are not text (terminal streams, file contents, crontabs).

// String.fromCharCode takes its arguments on the stack; slices of this size
// stay far below every engine's argument limit, even for multi-megabyte data.
const CHUNK = 0x8000;

/** Standard Base64 (with "=" padding) of any number of bytes. */
export function bytesToBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let start = 0; start < bytes.length; start += CHUNK) {
    parts.push(String.fromCharCode.apply(null, bytes.subarray(start, start + CHUNK) as unknown as number[]));
  }
  return btoa(parts.join(''));
}

/** The bytes of a standard Base64 text (line breaks and blanks are skipped); throws on text that is not Base64. */
export function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

/** Base64 to text; null when it is not Base64 of UTF-8. */
export function decodeBase64Utf8(encoded: string): string | null {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(base64ToBytes(encoded));
  } catch {
    return null;
  }
}

/** Hex SHA-256 of bytes. */
export async function sha256Hex(bytes: Uint8Array): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new Uint8Array(bytes));
  return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
}
