import { describe, expect, it } from 'vitest';
import type { ServerStatus } from '../../store/types';
import { appendSample, counterDelta, EMPTY_HISTORIES, MAX_POINTS, percentRange, sampleOf, timeLabel, type CounterReading } from './samples';

function status(overrides: Partial<ServerStatus>): ServerStatus {
  return {
    hostname: 'vm',
    os_info: 'Debian GNU/Linux 12 (bookworm)',
    kernel: '6.1.0',
    uptime: 'up 3 hours',
    cpu_percent: 12.5,
    memory_total: 8000,
    memory_used: 2000,
    disk_total: 0,
    disk_used: 0,
    load_avg: [0.5, 0.25, 0.125],
    net_rx: 0,
    net_tx: 0,
    ...overrides,
  };
}

describe('counterDelta', () => {
  it.each([
    ['first sample (no previous reading)', 5000, 0, 0],
    ['growth since the previous sample', 5000, 4000, 1000],
    ['counter went backwards (interface reset)', 100, 4000, 0],
    ['unchanged', 4000, 4000, 0],
  ])('%s', (_name, current, previous, expected) => {
    expect(counterDelta(current, previous)).toBe(expected);
  });
});

describe('sampleOf', () => {
  it.each([
    {
      name: 'first snapshot: deltas 0, reading remembered',
      snapshot: status({ net_rx: 9000, net_tx: 3000 }),
      previous: { rx: 0, tx: 0 },
      sample: { cpu: 12.5, memoryUsed: 2000, memoryTotal: 8000, memoryPercent: 25, load: [0.5, 0.25, 0.125], rxDelta: 0, txDelta: 0 },
      reading: { rx: 9000, tx: 3000 },
    },
    {
      name: 'next snapshot: byte counts since the previous one',
      snapshot: status({ net_rx: 9500, net_tx: 3100 }),
      previous: { rx: 9000, tx: 3000 },
      sample: { cpu: 12.5, memoryUsed: 2000, memoryTotal: 8000, memoryPercent: 25, load: [0.5, 0.25, 0.125], rxDelta: 500, txDelta: 100 },
      reading: { rx: 9500, tx: 3100 },
    },
    {
      name: 'missing figures read as 0, backwards counter gives 0',
      snapshot: status({ cpu_percent: null, memory_total: 0, load_avg: [null, 1, null], net_rx: 10, net_tx: 3100 }),
      previous: { rx: 9000, tx: 3000 },
      sample: { cpu: 0, memoryUsed: 2000, memoryTotal: 0, memoryPercent: 0, load: [0, 1, 0], rxDelta: 0, txDelta: 100 },
      reading: { rx: 10, tx: 3100 },
    },
  ])('$name', ({ snapshot, previous, sample, reading }) => {
    expect(sampleOf(snapshot, previous as CounterReading)).toEqual({ sample, reading });
  });
});

describe('appendSample', () => {
  it('keeps the last 60 points of each history after 61 samples', () => {
    let histories = EMPTY_HISTORIES;
    let previous: CounterReading = { rx: 0, tx: 0 };
    for (let i = 1; i <= 61; i++) {
      const { sample, reading } = sampleOf(status({ cpu_percent: i, net_rx: 1000 * i, net_tx: 10 * i }), previous);
      previous = reading;
      histories = appendSample(histories, sample, `00:${i}`);
    }
    for (const history of Object.values(histories)) expect(history).toHaveLength(MAX_POINTS);
    expect(histories.cpu[0]).toEqual({ time: '00:2', values: [2] });
    expect(histories.cpu[59]).toEqual({ time: '00:61', values: [61] });
    expect(histories.network[0].values).toEqual([1000, 10]);
    expect(EMPTY_HISTORIES.cpu).toHaveLength(0);
  });
});

describe('percentRange', () => {
  it.each([
    [[], 6.5],
    [[0, 1, 4.9], 6.5],
    [[12, 80, 40], 104],
  ])('%j → 0 to %d', (values, top) => {
    expect(percentRange(values)[0]).toBe(0);
    expect(percentRange(values)[1]).toBeCloseTo(top);
  });
});

describe('timeLabel', () => {
  it.each([
    [new Date(2024, 0, 1, 13, 5, 9), '05:09'],
    [new Date(2024, 0, 1, 0, 59, 0), '59:00'],
  ])('%s → %s', (date, expected) => {
    expect(timeLabel(date)).toBe(expected);
  });
});
