import { describe, expect, it } from 'vitest';
import { generatePassword, PASSWORD_ALPHABET, PASSWORD_LENGTH } from './password';

describe('generatePassword', () => {
  it('has the fixed length and only characters of the alphabet', () => {
    for (let i = 0; i < 50; i++) {
      const password = generatePassword();
      expect(password).toHaveLength(PASSWORD_LENGTH);
      expect([...password].every((c) => PASSWORD_ALPHABET.includes(c))).toBe(true);
    }
    expect(generatePassword(8, 'ab')).toMatch(/^[ab]{8}$/);
  });

  it('uses every character of the alphabet about equally (no modulo bias towards the first ones)', () => {
    const counts = new Map<string, number>();
    const text = Array.from({ length: 400 }, () => generatePassword(100)).join('');
    for (const c of text) counts.set(c, (counts.get(c) ?? 0) + 1);
    const expected = text.length / PASSWORD_ALPHABET.length;
    expect(counts.size).toBe(PASSWORD_ALPHABET.length);
    for (const count of counts.values()) expect(Math.abs(count - expected)).toBeLessThan(expected * 0.25);
    // A plain byte % 62 would give the first 256 % 62 = 8 characters a quarter more draws each: about
    // 1,100 more in their sum, against a chance spread of about 72.
    const firstEight = [...PASSWORD_ALPHABET.slice(0, 8)].reduce((sum, c) => sum + (counts.get(c) ?? 0), 0);
    expect(Math.abs(firstEight - expected * 8)).toBeLessThan(expected * 8 * 0.05);
  });
});
