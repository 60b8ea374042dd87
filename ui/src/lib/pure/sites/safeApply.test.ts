import { describe, expect, it } from 'vitest';
import { applyFailure, readApply, safeApplyScript } from './safeApply';

describe('the apply command', () => {
  it('carries contents only as secrets, tests by exit status and keeps the old files outside the included folders', () => {
    const content = "server { return 200 'KOVRANE_OK'; }\nKOVRANE_CONF\n$(reboot)\n";
    const { command, secrets } = safeApplyScript(
      'nginx',
      [
        { write: '/etc/nginx/sites-available/a b', content },
        { link: '/etc/nginx/sites-enabled/a b', to: '/etc/nginx/sites-available/a b' },
      ],
      new Date('2026-01-02T03:04:05Z'),
    );
    expect(secrets).toEqual({ KOVRANE_CONTENT_0: content });
    expect(command).not.toContain('reboot');
    expect(command).toContain("bk=$(mktemp -d '/var/backups/kovrane/sites-20260102T030405-XXXXXX')");
    expect(command).toContain('cat -- "$KOVRANE_CONTENT_0" > \'/etc/nginx/sites-available/a b\'');
    expect(command).toContain("ln -sfn -- '/etc/nginx/sites-available/a b' '/etc/nginx/sites-enabled/a b'");
    expect(command).toContain('out=$(nginx -t 2>&1); rc=$?');
    expect(command).not.toMatch(/syntax is ok|test is successful/);
    expect(safeApplyScript('apache', []).command).toContain('apachectl configtest');
  });

  it.each(['relative/path', '/etc/nginx/../shadow', '/etc/nginx/a\nb'])('refuses the path %j', (path) => {
    expect(() => safeApplyScript('nginx', [{ remove: path }])).toThrow();
  });
});

describe('reading how an apply ended', () => {
  const output = (state: string) =>
    `::TEST::\nnginx: [emerg] unexpected "}" in /etc/nginx/sites-enabled/a:3\nnginx: configuration file /etc/nginx/nginx.conf test failed\n::RETEST::\nnginx: configuration file /etc/nginx/nginx.conf test is successful\n::END::\nKOVRANE_APPLY=${state}`;

  it.each([
    ['applied', true, ''],
    ['not-running', true, ''],
    [
      'test-failed',
      false,
      '문법 오류! 원본으로 복구됨.\nnginx: [emerg] unexpected "}" in /etc/nginx/sites-enabled/a:3\nnginx: configuration file /etc/nginx/nginx.conf test failed',
    ],
    ['restore-failed', false, expect.stringMatching(/^원본 복구 실패! 설정을 직접 확인하세요\.\nnginx: \[emerg\]/)],
  ])('%s', (state, ok, message) => {
    const result = readApply(output(state));
    expect(result).toMatchObject({ ok, state });
    expect(applyFailure(result)).toEqual(message);
  });

  it('takes no state from a line inside a file or a command that never said how it ended', () => {
    expect(readApply('KOVRANE_APPLY=applied-ish\nKOVRANE_APPLY=everything')).toMatchObject({ ok: false, state: null });
    expect(applyFailure(readApply('sudo: a password is required'))).toBe('sudo: a password is required');
  });
});
