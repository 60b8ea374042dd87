// Bytes between the terminal widget and a pty session. Sessions speak Base64
// of raw bytes both ways; text goes out as UTF-8.

import { bytesToBase64 } from '../lib/pure/base64';

export { base64ToBytes, bytesToBase64 } from '../lib/pure/base64';

const utf8 = new TextEncoder();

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
