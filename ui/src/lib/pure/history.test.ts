import { describe, expect, it } from 'vitest';
import { joinSeries, pendingUpdatesText, sparkValues, type SeriesAnswer } from './history';

describe('history series', () => {
  it('joins series on their times and keeps gaps as null, never zero', () => {
    const rx: SeriesAnswer = {
      step: 0,
      points: [
        [100, 5, 5, 5],
        [104, null, null, null],
        [160, 7, 7, 7],
      ],
    };
    const tx: SeriesAnswer = {
      step: 0,
      points: [
        [100, 1, 1, 1],
        [160, 0, 0, 0],
        [163, 2, 2, 2],
      ],
    };
    expect(joinSeries([rx, tx], false).map(({ t, values }) => [t, values])).toEqual([
      [100, [5, 1]],
      [104, [null, null]],
      [160, [7, 0]],
      [163, [null, 2]],
    ]);
  });

  it('labels long ranges with the date', () => {
    const [point] = joinSeries([{ step: 7200, points: [[new Date(2026, 2, 4, 9, 5).getTime() / 1000, 1, 2, 3]] }], true);
    expect(point.time).toBe('03-04 09:05');
    expect(point.values).toEqual([2]);
  });

  it('takes the means for a spark line', () => {
    expect(
      sparkValues({
        step: 900,
        points: [
          [0, 1, 2, 3],
          [900, null, null, null],
        ],
      }),
    ).toEqual([2, null]);
    expect(sparkValues(undefined)).toEqual([]);
  });

  it('words the pending updates', () => {
    expect(pendingUpdatesText({ total: 12, security: 3 })).toBe('업데이트 12개 · 보안 3개');
  });
});
