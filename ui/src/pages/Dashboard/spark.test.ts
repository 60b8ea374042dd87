import { describe, expect, it } from 'vitest';
import { sparkPaths } from './spark';

describe('spark line paths', () => {
  it('breaks the line at gaps instead of drawing them as zero', () => {
    expect(sparkPaths([0, 50, null, null, 100, 100], 5, 11)).toEqual(['M0.0 11.0 L1.0 6.0', 'M4.0 1.0 L5.0 1.0']);
  });

  it('draws nothing for fewer than two points and a dash for a lone one', () => {
    expect(sparkPaths([5], 10, 10)).toEqual([]);
    expect(sparkPaths([null, 1, null], 2, 2)).toEqual(['M1.0 1.0 l0.8 0']);
  });
});
