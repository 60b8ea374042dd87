import { describe, expect, it } from 'vitest';
import { base64ToBytes, binaryStringToBase64, bytesToBase64, textToBase64 } from './ptyBytes';

const allBytes = Uint8Array.from({ length: 256 }, (_, index) => index);

describe('text to the session', () => {
  it.each([
    ['ASCII', 'ls -la\r', 'bHMgLWxhDQ=='],
    ['Korean as UTF-8', '안녕하세요', '7JWI64WV7ZWY7IS47JqU'],
    ['an emoji (surrogate pair) as four bytes', '😀', '8J+YgA=='],
    ['escape sequences unchanged', '\x1b[A\x03', 'G1tBAw=='],
    ['nothing', '', ''],
  ])('%s', (_, text, expected) => {
    expect(textToBase64(text)).toBe(expected);
    expect(new TextDecoder().decode(base64ToBytes(expected))).toBe(text);
  });

  it('sends raw-byte input as the bytes themselves, not their UTF-8 form', () => {
    // A mouse report with coordinates above 127 (X10 encoding).
    const report = '\x1b[M\x20\xa1\xff';
    expect([...base64ToBytes(binaryStringToBase64(report))]).toEqual([0x1b, 0x5b, 0x4d, 0x20, 0xa1, 0xff]);
  });
});

describe('bytes both ways', () => {
  it('round-trips every byte value', () => {
    expect(bytesToBase64(allBytes)).toBe(Buffer.from(allBytes).toString('base64'));
    expect(base64ToBytes(bytesToBase64(allBytes))).toEqual(allBytes);
  });

  it('keeps output that is not valid UTF-8 byte for byte', () => {
    const cut = Uint8Array.from([0xec, 0x95, 0x88, 0xeb, 0x85]); // "안" and half of "녕"
    expect(base64ToBytes(Buffer.from(cut).toString('base64'))).toEqual(cut);
  });

  it('encodes a paste of several megabytes without exhausting the stack', () => {
    const big = new Uint8Array(5 * 1024 * 1024 + 7);
    for (let index = 0; index < big.length; index += 1) big[index] = (index * 31) & 0xff;
    expect(bytesToBase64(big)).toBe(Buffer.from(big).toString('base64'));
  });

  it('refuses text that is not Base64', () => {
    expect(() => base64ToBytes('not base64!')).toThrow();
  });
});
