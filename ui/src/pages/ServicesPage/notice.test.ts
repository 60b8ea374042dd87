import { describe, expect, it } from 'vitest';
import { parseUnitState, startNotice } from './notice';

describe('startNotice', () => {
  it.each([
    ['a running service', 'nginx', 'Type=notify\nActiveState=active\n', { kind: 'success', text: 'nginx start 완료' }],
    [
      'a one-shot that already finished',
      'apt-daily',
      'Type=oneshot\nActiveState=inactive\n',
      { kind: 'info', text: 'apt-daily 실행 완료 (일회성 서비스 — 작업 후 자동 종료됨)' },
    ],
    [
      'a one-shot that stays active (RemainAfterExit)',
      'netfilter-persistent',
      'Type=oneshot\nActiveState=active\n',
      { kind: 'success', text: 'netfilter-persistent start 완료' },
    ],
    [
      'a service that does not stay up',
      'myapp',
      'Type=simple\nActiveState=failed\n',
      { kind: 'error', text: 'myapp start 명령은 성공했으나 서비스가 실행 상태를 유지하지 못했습니다' },
    ],
    [
      'an empty state check',
      'myapp',
      '',
      { kind: 'error', text: 'myapp start 명령은 성공했으나 서비스가 실행 상태를 유지하지 못했습니다' },
    ],
    [
      'still activating is not running',
      'slow',
      'Type=forking\nActiveState=activating\n',
      { kind: 'error', text: 'slow start 명령은 성공했으나 서비스가 실행 상태를 유지하지 못했습니다' },
    ],
  ])('%s', (_what, name, stateOutput, notice) => {
    expect(startNotice(name, stateOutput)).toEqual(notice);
  });
});

describe('parseUnitState', () => {
  it.each([
    ['Type=oneshot\nActiveState=inactive\n', { running: false, oneShot: true }],
    ['ActiveState=active\nType=simple\n', { running: true, oneShot: false }],
    ['ActiveState=activating\nType=notify\n', { running: false, oneShot: false }],
    ['', { running: false, oneShot: false }],
  ])('%j', (output, state) => {
    expect(parseUnitState(output)).toEqual(state);
  });
});
