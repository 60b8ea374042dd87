import { describe, expect, it } from 'vitest';
import type { ServiceAction } from './commands';
import { actionNotice, bridgeFailureNotice, needsStateCheck, parseUnitState, type ServiceNotice } from './notice';

// Captured from the test sshd through the core: a host without systemd as init.
const NO_SYSTEMD_RESTART =
  "System has not been booted with systemd as init system (PID 1). Can't operate.\n" +
  'Failed to connect to bus: Host is down\n' +
  'KOVRANE_FAIL\n';

describe('actionNotice', () => {
  it.each<[string, ServiceAction, string, string, string, ServiceNotice]>([
    [
      'start of a running service',
      'start',
      'nginx',
      'KOVRANE_OK\n',
      'Type=notify\nActiveState=active\n',
      { success: true, text: 'nginx start 완료' },
    ],
    [
      'start of a one-shot that already finished',
      'start',
      'apt-daily',
      'KOVRANE_OK\n',
      'Type=oneshot\nActiveState=inactive\n',
      { success: true, info: true, text: 'apt-daily 실행 완료 (일회성 서비스 — 작업 후 자동 종료됨)' },
    ],
    [
      'start of a one-shot that stays active (RemainAfterExit)',
      'start',
      'netfilter-persistent',
      'KOVRANE_OK\n',
      'Type=oneshot\nActiveState=active\n',
      { success: true, text: 'netfilter-persistent start 완료' },
    ],
    [
      'start of a service that does not stay up',
      'start',
      'myapp',
      'KOVRANE_OK\n',
      'Type=simple\nActiveState=failed\n',
      { success: false, text: 'myapp start 명령은 성공했으나 서비스가 실행 상태를 유지하지 못했습니다' },
    ],
    [
      'start with an empty state check',
      'start',
      'myapp',
      'KOVRANE_OK\n',
      '',
      { success: false, text: 'myapp start 명령은 성공했으나 서비스가 실행 상태를 유지하지 못했습니다' },
    ],
    [
      'still activating is not running',
      'start',
      'slow',
      'KOVRANE_OK\n',
      'Type=forking\nActiveState=activating\n',
      { success: false, text: 'slow start 명령은 성공했으나 서비스가 실행 상태를 유지하지 못했습니다' },
    ],
    ['stop', 'stop', 'nginx', 'KOVRANE_OK\n', '', { success: true, text: 'nginx stop 완료' }],
    ['restart', 'restart', 'mysql', 'KOVRANE_OK\n', '', { success: true, text: 'mysql restart 완료' }],
    [
      'failed stop, without the marker text',
      'stop',
      'nginx',
      'Failed to stop nginx.service: Unit nginx.service not loaded.\nKOVRANE_FAIL\n',
      '',
      { success: false, text: 'nginx stop 실패: Failed to stop nginx.service: Unit nginx.service not loaded.' },
    ],
    [
      'failed restart on the test host',
      'restart',
      'ssh',
      NO_SYSTEMD_RESTART,
      '',
      {
        success: false,
        text: "ssh restart 실패: System has not been booted with systemd as init system (PID 1). Can't operate.\nFailed to connect to bus: Host is down",
      },
    ],
    [
      'no marker at all (sudo refused)',
      'start',
      'nginx',
      'sudo: a password is required\n',
      '',
      { success: false, text: 'nginx start 실패: sudo: a password is required' },
    ],
  ])('%s', (_name, action, name, output, stateOutput, notice) => {
    expect(actionNotice(action, name, output, stateOutput)).toEqual(notice);
  });
});

describe('needsStateCheck', () => {
  it.each<[ServiceAction, string, boolean]>([
    ['start', 'KOVRANE_OK\n', true],
    ['start', 'Job failed.\nKOVRANE_FAIL\n', false],
    ['restart', 'KOVRANE_OK\n', false],
    ['stop', 'KOVRANE_OK\n', false],
  ])('%s after %j → %s', (action, output, expected) => {
    expect(needsStateCheck(action, output)).toBe(expected);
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

describe('bridgeFailureNotice', () => {
  it.each<[ServiceAction, string, string, string]>([
    ['restart', 'nginx', '서버에 연결되어 있지 않습니다', 'nginx restart 실패: 서버에 연결되어 있지 않습니다'],
    ['start', 'cron', 'Root 권한이 설정되지 않았습니다', 'cron start 실패: Root 권한이 설정되지 않았습니다'],
  ])('%s %s', (action, name, error, text) => {
    expect(bridgeFailureNotice(action, name, error)).toEqual({ success: false, text });
  });
});
