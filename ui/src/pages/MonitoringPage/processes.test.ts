import { describe, expect, it } from 'vitest';
import { cpuTone, heldRows, killQuestion, memTone, topProcesses, TOP_ROWS } from './processes';
import type { ProcessInfo } from '../../lib/pure/records';

function process(pid: number, cpu: number | null, mem: number | null): ProcessInfo {
  return { pid, user: 'root', cpu, mem, command: `cmd ${pid}`, mem_bytes: 0, time: '0:00' };
}

// 30 processes whose CPU rises with the pid while memory falls.
const many = Array.from({ length: 30 }, (_, i) => process(i + 1, i, 30 - i));

describe('topProcesses', () => {
  it.each([
    ['cpu', many, Array.from({ length: TOP_ROWS }, (_, i) => 30 - i)],
    ['mem', many, Array.from({ length: TOP_ROWS }, (_, i) => i + 1)],
    ['cpu', [process(1, null, 1), process(2, 0.5, 0)], [2, 1]],
    ['mem', [], []],
  ] as const)('by %s', (key, list, pids) => {
    expect(topProcesses([...list], key).map((entry) => entry.pid)).toEqual(pids);
  });

  it('leaves the given list in its order', () => {
    const list = [process(1, 1, 0), process(2, 2, 0)];
    topProcesses(list, 'cpu');
    expect(list.map((entry) => entry.pid)).toEqual([1, 2]);
  });
});

describe('tones', () => {
  it.each([
    [50.1, 'red', 'red'],
    [50, 'yellow', 'dim'],
    [10.1, 'yellow', 'dim'],
    [10, 'accent', 'dim'],
    [0, 'accent', 'dim'],
  ])('%d → cpu %s, mem %s', (value, cpu, mem) => {
    expect(cpuTone(value)).toBe(cpu);
    expect(memTone(value)).toBe(mem);
  });
});

describe('heldRows', () => {
  it('keeps the held places with the latest figures; a process missing from the latest list stays, stale', () => {
    const held = [process(7, 90, 1), process(3, 40, 2), process(9, 5, 3)];
    // Pid 3 ended, 9 now leads, and a newcomer (11) would rank first.
    const latest = [process(11, 99, 0), process(9, 80, 3), process(7, 60, 1)];
    expect(heldRows(held, latest)).toEqual([process(7, 60, 1), { ...process(3, 40, 2), stale: true }, process(9, 80, 3)]);
  });

  it('holds nothing when nothing was shown', () => {
    expect(heldRows([], [process(1, 1, 1)])).toEqual([]);
  });
});

describe('killQuestion', () => {
  it('names the pid, then the command on its own line', () => {
    expect(killQuestion(4242, 'sh -c while :; do :; done')).toBe('PID 4242 종료?\nsh -c while :; do :; done');
  });
});
