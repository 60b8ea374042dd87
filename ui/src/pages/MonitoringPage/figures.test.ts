import { describe, expect, it } from 'vitest';
import type { ServerStatus } from '../../store/types';
import {
  containerRunning,
  containerStatusWords,
  footerLeft,
  footerRight,
  hoverValue,
  loadText,
  networkText,
  percentText,
  sshFailureColor,
  swapPercent,
  swapText,
  webTotalsNote,
} from './figures';

const status = {
  hostname: 'web-01',
  os_info: 'Ubuntu 24.04.1 LTS',
  kernel: '6.8.0-45-generic',
  uptime: 'up 2 weeks, 3 days',
} as ServerStatus;

describe('figures', () => {
  it.each([
    ['cpu percent', percentText(7.25), '7.3%'],
    ['zero percent', percentText(0), '0.0%'],
    ['load', loadText(0.5), '0.50'],
    ['network, first sample', networkText(0, 0), '↓0 B ↑0 B'],
    ['network', networkText(1536, 200), '↓1.5 KB ↑200 B'],
    ['hover with unit', hoverValue(12.345, '%'), '12.35%'],
    ['hover without unit', hoverValue(0.7, ''), '0.70'],
    ['hover of a missing value', hoverValue(undefined, ' B'), '0.00 B'],
    ['hover of a gap in a past range', hoverValue(null, ' B'), '—'],
    ['no swap', swapText(0, 0), '없음'],
    ['swap', swapText(312, 2047), '312M / 2047M'],
    ['web note', webTotalsNote(871, 402), '871 IP · 402 에러'],
    ['running container status', containerStatusWords('Up 3 hours (healthy)'), 'Up 3'],
    ['exited container status', containerStatusWords('Exited (0) 2 days ago'), 'Exited (0)'],
    ['footer before any snapshot', footerLeft(undefined, 0), '- · 0 포인트'],
    ['footer', footerLeft(status, 12), 'up 2 weeks, 3 days · 12 포인트'],
    ['footer host line', footerRight(status), 'web-01 · Ubuntu 24.04.1 LTS · 6.8.0-45-generic'],
    ['footer host line without snapshot', footerRight(undefined), ''],
  ])('%s', (_name, actual, expected) => {
    expect(actual).toBe(expected);
  });

  it.each([
    [0, 0, 0],
    [512, 2048, 25],
    [0, 2048, 0],
  ])('swap %d of %d is %d %%', (used, total, expected) => {
    expect(swapPercent(used, total)).toBe(expected);
  });

  it.each([
    [100, '#22c55e'],
    [101, '#ef4444'],
  ])('ssh failures %d are drawn in %s', (failures, colour) => {
    expect(sshFailureColor(failures)).toBe(colour);
  });

  it.each([
    ['Up 2 minutes', true],
    ['Exited (1) 5 seconds ago', false],
    ['Restarting (1) 3 seconds ago', false],
  ])('%s running: %s', (status, running) => {
    expect(containerRunning(status)).toBe(running);
  });
});
