// The check-up: six items with a status each, and the SSH table's verdicts.
// sshd reads its keywords' values without regard to case, so both compare so.
import type { FailedLogins, SshSettings } from './parse';

export type CheckStatus = 'good' | 'warn' | 'danger';

export interface CheckItem {
  label: string;
  status: CheckStatus;
  detail: string;
}

export interface CheckFacts {
  firewallActive: boolean;
  ssh: SshSettings;
  fail2banText: string;
  banned: readonly string[];
  failed: FailedLogins;
}

const isNo = (value: string) => value.toLowerCase() === 'no';

export function checkItems({ firewallActive, ssh, fail2banText, banned, failed }: CheckFacts): CheckItem[] {
  const jail = fail2banText.includes('Banned IP');
  const failedDetail =
    failed.count === null ? '- (로그를 읽을 수 없음)' : `${failed.count}회 (${failed.source === 'journal' ? 'journal, 7일' : 'auth.log'})`;
  const failedStatus: CheckStatus = failed.count === null ? 'warn' : failed.count > 100 ? 'danger' : failed.count > 20 ? 'warn' : 'good';
  return [
    firewallActive
      ? { label: '방화벽 (UFW)', status: 'good', detail: '활성 상태' }
      : { label: '방화벽 (UFW)', status: 'danger', detail: '비활성 — 외부 접근에 노출됨' },
    isNo(ssh.permitRoot)
      ? { label: 'SSH Root 로그인', status: 'good', detail: '비허용' }
      : { label: 'SSH Root 로그인', status: 'warn', detail: `허용 (${ssh.permitRoot})` },
    isNo(ssh.passwordAuth)
      ? { label: 'SSH 비밀번호 인증', status: 'good', detail: '비활성 (키 인증만)' }
      : { label: 'SSH 비밀번호 인증', status: 'warn', detail: '활성 — 브루트포스 공격 위험' },
    ssh.port !== '22' && ssh.port !== '-'
      ? { label: 'SSH 포트', status: 'good', detail: `포트 ${ssh.port}` }
      : { label: 'SSH 포트', status: 'warn', detail: ssh.port === '-' ? '포트 22 (기본값)' : `포트 ${ssh.port}` },
    {
      label: 'Fail2ban',
      status: jail ? 'good' : 'warn',
      detail: banned.length ? `${banned.length}개 IP 차단중` : '차단된 IP 없음',
    },
    { label: 'SSH 로그인 실패', status: failedStatus, detail: failedDetail },
  ];
}

export interface SshRow {
  key: keyof SshSettings;
  setting: string;
  caption: string;
  recommended: string;
  satisfied(value: string): boolean;
}

export const SSH_ROWS: readonly SshRow[] = [
  { key: 'permitRoot', setting: 'PermitRootLogin', caption: 'Root 직접 로그인', recommended: 'no', satisfied: isNo },
  { key: 'passwordAuth', setting: 'PasswordAuthentication', caption: '비밀번호 인증', recommended: 'no', satisfied: isNo },
  {
    key: 'pubkeyAuth',
    setting: 'PubkeyAuthentication',
    caption: '공개키 인증',
    recommended: 'yes',
    satisfied: (value) => value.toLowerCase() === 'yes',
  },
  { key: 'port', setting: 'Port', caption: 'SSH 포트', recommended: '비표준', satisfied: (value) => value !== '22' && value !== '-' },
  {
    key: 'maxAuthTries',
    setting: 'MaxAuthTries',
    caption: '최대 인증 시도',
    recommended: '3',
    satisfied: (value) => /^\d+$/.test(value) && Number(value) <= 3,
  },
  { key: 'x11Forwarding', setting: 'X11Forwarding', caption: 'X11 포워딩', recommended: 'no', satisfied: isNo },
];
