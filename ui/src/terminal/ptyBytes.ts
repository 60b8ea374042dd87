// Bytes between the terminal widget and a pty session. Sessions speak Base64
// of raw bytes both ways; text goes out as UTF-8.

const utf8 = new TextEncoder();

// String.fromCharCode takes its arguments on the stack; slices of this size
// stay far below every engine's argument limit, even for multi-megabyte pastes.
const CHUNK = 0x8000;

/** Standard Base64 (with "=" padding) of any number of bytes. */
export function bytesToBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let start = 0; start < bytes.length; start += CHUNK) {
    parts.push(String.fromCharCode.apply(null, bytes.subarray(start, start + CHUNK) as unknown as number[]));
  }
  return btoa(parts.join(''));
}

/** The bytes of a standard Base64 text; throws on text that is not Base64. */
export function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

/** Typed or pasted text, as the UTF-8 bytes a remote shell expects. */
export function textToBase64(text: string): string {
  return bytesToBase64(utf8.encode(text));
}

/**
 * Input the widget reports as raw bytes (one character per byte, as in some
 * mouse reports): each character's low eight bits are the byte.
 */
export function binaryStringToBase64(binary: string): string {
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index) & 0xff;
  return bytesToBase64(bytes);
}
