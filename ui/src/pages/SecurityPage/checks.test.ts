import { describe, expect, it } from 'vitest';
import { SSH_ROWS, checkItems, type CheckFacts } from './checks';
import type { SshSettings } from './parse';

const SSH: SshSettings = { permitRoot: 'no', passwordAuth: 'no', pubkeyAuth: 'yes', port: '2222', maxAuthTries: '3', x11Forwarding: 'no' };
const BASE: CheckFacts = {
  firewallActive: true,
  ssh: SSH,
  fail2banText: '   `- Banned IP list:\t203.0.113.5',
  banned: ['203.0.113.5'],
  failed: { count: 3, source: 'auth.log' },
};
const item = (facts: Partial<CheckFacts>, label: string) => checkItems({ ...BASE, ...facts }).find((entry) => entry.label === label);

describe('checkItems', () => {
  it('is all good on a hardened server', () => {
    expect(checkItems(BASE).map((entry) => [entry.status, entry.detail])).toEqual([
      ['good', '활성 상태'],
      ['good', '비허용'],
      ['good', '비활성 (키 인증만)'],
      ['good', '포트 2222'],
      ['good', '1개 IP 차단중'],
      ['good', '3회 (auth.log)'],
    ]);
  });

  it.each<[string, Partial<CheckFacts>, string, string, string]>([
    // sshd reads "No" as no: the check-up agrees with the table.
    ['"No" is no', { ssh: { ...SSH, permitRoot: 'No' } }, 'SSH Root 로그인', 'good', '비허용'],
    ['prohibit-password', { ssh: { ...SSH, permitRoot: 'prohibit-password' } }, 'SSH Root 로그인', 'warn', '허용 (prohibit-password)'],
    ['missing Port', { ssh: { ...SSH, port: '-' } }, 'SSH 포트', 'warn', '포트 22 (기본값)'],
    ['no jail', { fail2banText: '', banned: [] }, 'Fail2ban', 'warn', '차단된 IP 없음'],
    ['21 failures', { failed: { count: 21, source: 'journal' } }, 'SSH 로그인 실패', 'warn', '21회 (journal, 7일)'],
    ['101 failures', { failed: { count: 101, source: 'auth.log' } }, 'SSH 로그인 실패', 'danger', '101회 (auth.log)'],
    // Never a reassuring 0 when nothing could be read.
    ['unreadable logs', { failed: { count: null, source: 'auth.log' } }, 'SSH 로그인 실패', 'warn', '- (로그를 읽을 수 없음)'],
  ])('%s', (_name, facts, label, status, detail) => {
    expect(item(facts, label)).toEqual({ label, status, detail });
  });
});

describe('SSH_ROWS', () => {
  it.each([
    ['PermitRootLogin', 'NO', true],
    ['PermitRootLogin', 'without-password', false],
    ['PubkeyAuthentication', '-', false],
    ['PubkeyAuthentication', 'Yes', true],
    ['Port', '22', false],
    ['Port', '-', false],
    ['MaxAuthTries', '3', true],
    ['MaxAuthTries', '6', false],
    ['MaxAuthTries', '-', false],
  ])('%s %s', (setting, value, ok) => {
    expect(SSH_ROWS.find((row) => row.setting === setting)?.satisfied(value)).toBe(ok);
  });
});
