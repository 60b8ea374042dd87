import { expect, test } from 'vitest';
import { bridgeFailure, jobOutcome } from './outcome';

test.each([
  ['install', { status: 0, tail: [] }, true, true, '설치 완료'],
  ['install', { status: 0, tail: [] }, false, false, '설치 확인 실패 — 다시 시도하세요'],
  [
    'install',
    { status: 100, tail: ['E: Unable to locate package x', ''] },
    null,
    false,
    '설치 실패 (종료 코드 100): E: Unable to locate package x',
  ],
  ['remove', { status: 0, tail: [] }, false, true, '제거 완료'],
  ['remove', { status: 0, tail: [] }, true, false, '제거 확인 실패'],
  // A job the page stopped following never reads as done.
  [
    'install',
    { status: null, tail: ['Unpacking'], error: '작업 상태 확인을 중단했습니다 (작업은 서버에서 계속됩니다)' },
    null,
    false,
    '작업 상태 확인을 중단했습니다 (작업은 서버에서 계속됩니다)',
  ],
] as const)('%s with %j and check %s', (action, job, present, ok, text) => {
  expect(jobOutcome(action, { ...job, tail: [...job.tail] }, present)).toEqual({ ok, text });
});

test('a bridge failure is cut to 120 characters, or reads "오류 발생"', () => {
  expect(bridgeFailure('x'.repeat(200)).text).toHaveLength(120);
  expect(bridgeFailure('  ').text).toBe('오류 발생');
});
