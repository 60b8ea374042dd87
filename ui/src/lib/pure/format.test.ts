import { describe, expect, it } from 'vitest';
import { formatBytes, newId, parseLeadingInt, percentOf, usageColor } from './format';

describe('formatBytes', () => {
  it.each([
    [0, '0 B'],
    [1, '1 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '1.5 KB'],
    [1048576, '1 MB'],
    [1099511627776, '1 TB'],
    [1024 ** 5, '1024 TB'],
    [0.5, '0.5 B'],
    [-2048, '-2 KB'],
    [Number.NaN, '0 B'],
  ])('%d → %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });
});

describe('percentOf and usageColor', () => {
  it.each([
    [5, 0, 0],
    [1, 3, 33],
    [2, 3, 67],
    [10, 10, 100],
  ])('percentOf(%d, %d) = %d', (used, total, percent) => {
    expect(percentOf(used, total)).toBe(percent);
  });

  it.each([
    [90, '#ef4444'],
    [89.9, '#f59e0b'],
    [70, '#f59e0b'],
    [69, '#22c55e'],
    [0, '#22c55e'],
  ])('usageColor(%d) = %s', (percent, colour) => {
    expect(usageColor(percent)).toBe(colour);
  });
});

describe('parseLeadingInt', () => {
  it.each([
    ['42', 42],
    ['  7 users', 7],
    ['-3', -3],
    ['+5x', 5],
    ['abc', 0],
    ['', 0],
    [undefined, 0],
  ])('%j → %d', (text, value) => {
    expect(parseLeadingInt(text)).toBe(value);
  });
});

it('newId is base 36 and unique from call to call', () => {
  const ids = new Set(Array.from({ length: 1000 }, newId));
  expect(ids.size).toBe(1000);
  for (const id of ids) expect(id).toMatch(/^[0-9a-z]{9,17}$/);
});
