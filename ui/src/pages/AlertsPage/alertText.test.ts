import { describe, expect, it } from 'vitest';
import { alertTitle, ruleText } from './alertText';

describe('alert and rule texts', () => {
  it.each([
    [{ kind: 'disk', subject: '/srv', value: 95 }, '디스크 사용률 (/srv) 95.0%'],
    [{ kind: 'unreachable', subject: '', value: 1 }, '서버 연결 불가'],
    [{ kind: 'unit_failed', subject: 'kvt.service', value: 1 }, '실패한 유닛 (kvt.service)'],
    [{ kind: 'load', subject: '', value: 2.5 }, '코어당 부하 2.50'],
  ])('%o', (alert, text) => {
    expect(alertTitle(alert)).toBe(text);
  });

  it.each([
    [{ kind: 'disk', subject: '', threshold: 90, duration: 300 }, '디스크 사용률 ≥ 90% · 5분 동안'],
    [{ kind: 'unreachable', subject: '', threshold: 0, duration: 180 }, '서버 연결 불가 · 3분 동안'],
    [{ kind: 'security_updates', subject: '', threshold: 7, duration: 0 }, '보안 업데이트 대기 · 7일 넘게'],
    [{ kind: 'disk', subject: '/srv', threshold: 95, duration: 0 }, '디스크 사용률 (/srv) ≥ 95%'],
    [{ kind: 'load', subject: '', threshold: 1.5, duration: 30 }, '코어당 부하 ≥ 1.5 · 30초 동안'],
  ])('%o', (rule, text) => {
    expect(ruleText(rule)).toBe(text);
  });
});
