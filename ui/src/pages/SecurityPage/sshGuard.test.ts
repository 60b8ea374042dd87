import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { deleteRuleCommand, sshRulesCommand } from './commands';
import { addedRuleVerdict, deleteRefusal, missingSshPorts, ruleLine, sshPortsOf, targetCovers } from './sshGuard';

// Captured on the test server: rules 1-8 and their v6 twins.
const fixture = (name: string) => readFileSync(new URL(`./fixtures/${name}`, import.meta.url), 'utf8');
const STATUS = fixture('ufw-status-active.txt');
const ADDED = fixture('ufw-show-added.txt');

describe('targetCovers', () => {
  it.each([
    ['22/tcp', 22, true],
    ['22', 22, true],
    ['22/udp', 22, false],
    ['OpenSSH', 22, true],
    ['OpenSSH', 2222, false],
    ['1000:2000/tcp', 1500, true],
    ['1000:2000/tcp', 2001, false],
    ['80,443,2222/tcp', 2222, true],
    ['Nginx Full', 22, false],
  ])('%s covers %d: %s', (target, port, covers) => expect(targetCovers(target, port)).toBe(covers));
});

describe('addedRuleVerdict', () => {
  it.each([
    ['ufw allow 22/tcp', 22, 'open'],
    ['ufw limit 2222/tcp', 2222, 'open'],
    ['ufw allow in 22', 22, 'open'],
    ['ufw allow log 22/tcp', 22, 'open'],
    ['ufw deny 22/tcp', 22, 'shut'],
    ['ufw deny 22', 22, 'shut'],
    ['ufw reject proto tcp from any to any port 22', 22, 'shut'],
    ['ufw allow 22/udp', 22, null],
    ['ufw allow OpenSSH', 22, 'open'],
    ["ufw allow 1000:2000/tcp comment 'range'", 1022, 'open'],
    ['ufw allow proto tcp from any to any port 22', 22, 'open'],
    // Only some sources or one interface: it decides for some, not for everyone.
    ['ufw allow from 10.0.0.0/8 to any port 22 proto tcp', 22, null],
    ['ufw deny from 203.0.113.7 to any port 22', 22, null],
    ['ufw allow in on eth0 to any port 22', 22, null],
    ['ufw reject out 25/tcp', 25, null],
    ['(None)', 22, null],
  ])('%s for %d: %s', (line, port, verdict) => expect(addedRuleVerdict(line, port)).toBe(verdict));
});

describe('missingSshPorts', () => {
  const added = (...rules: string[]) => `Added user rules (see 'ufw status' for running firewall):\n${rules.join('\n')}\n`;
  it.each([
    [ADDED, [22], []],
    [ADDED, [22, 2222], []],
    [ADDED, [22, 2200], [2200]],
    [added('(None)'), [22, 2222], [22, 2222]],
    [added('ufw allow from 10.0.0.0/8 to any port 22 proto tcp'), [22], [22]],
    // ufw takes the first match: an earlier deny wins over a later allow.
    [added('ufw deny 22', 'ufw allow 22/tcp'), [22], [22]],
    [added('ufw allow 22/tcp', 'ufw deny 22'), [22], []],
    [added('ufw deny from 203.0.113.7 to any port 22', 'ufw allow 22/tcp'), [22], []],
  ])('%#', (text, ports, missing) => expect(missingSshPorts(text, ports)).toEqual(missing));
});

describe('sshPortsOf', () => {
  it.each([
    [[22], 22, [22]],
    [[22], 2222, [22, 2222]],
    [[2200, 22], undefined, [2200, 22]],
    [[22], 0, [22]],
  ])('%j + %j', (sshd, record, ports) => expect(sshPortsOf(sshd, record)).toEqual(ports));
});

describe('deleteRefusal', () => {
  const ONLY_SSH =
    'Status: active\n\n     To    Action    From\n[ 1] 22/tcp   ALLOW IN    Anywhere\n[ 2] 80/tcp   ALLOW IN    Anywhere\n[ 3] 22/tcp (v6)  ALLOW IN  Anywhere (v6)\n';
  it.each([
    [
      'the only SSH rule of an active firewall',
      ONLY_SSH,
      1,
      [22],
      true,
      'SSH 포트 22/tcp를 허용하는 유일한 규칙(출발지: Anywhere)이라 방화벽이 활성인 동안 삭제할 수 없습니다',
    ],
    [
      'the only SSH rule, open to one network only',
      'Status: active\n\n[ 1] 22/tcp   ALLOW IN    203.0.113.0/24\n[ 2] 80/tcp   ALLOW IN    Anywhere\n',
      1,
      [22],
      true,
      'SSH 포트 22/tcp를 허용하는 유일한 규칙(출발지: 203.0.113.0/24)이라 방화벽이 활성인 동안 삭제할 수 없습니다',
    ],
    [
      'a rule on one interface',
      'Status: active\n\n[ 1] 22/tcp on eth0   ALLOW IN    Anywhere\n',
      1,
      [22],
      true,
      'SSH 포트 22/tcp를 허용하는 유일한 규칙(출발지: Anywhere)이라 방화벽이 활성인 동안 삭제할 수 없습니다',
    ],
    ['another rule', ONLY_SSH, 2, [22], true, null],
    ['while the firewall is off', ONLY_SSH, 1, [22], false, null],
    // 22/tcp, OpenSSH and the LIMIT rule each keep SSH open for the others.
    ['22/tcp while OpenSSH stays', STATUS, 1, [22], true, null],
    ['OpenSSH while 22/tcp stays', STATUS, 6, [22], true, null],
    [
      'the LIMIT rule is the only one for 2222',
      STATUS,
      2,
      [22, 2222],
      true,
      'SSH 포트 2222/tcp를 허용하는 유일한 규칙(출발지: Anywhere)이라 방화벽이 활성인 동안 삭제할 수 없습니다',
    ],
    [
      'the range rule alone covers 1500',
      STATUS,
      8,
      [1500],
      true,
      'SSH 포트 1500/tcp를 허용하는 유일한 규칙(출발지: Anywhere)이라 방화벽이 활성인 동안 삭제할 수 없습니다',
    ],
    // Other rules keep SSH open for the one from 10.0.0.0/8.
    ['22/tcp from 10.0.0.0/8', STATUS, 5, [22], true, null],
  ])('%s', (_name, status, number, ports, active, refusal) => {
    expect(deleteRefusal(status, number, ports, active)).toBe(refusal);
  });
});

describe('change commands', () => {
  it('deletes only while rule N still reads as shown', () => {
    expect(deleteRuleCommand(3, "[ 3] 80   ALLOW IN    Anywhere   # it's")).toBe(
      [
        '(',
        "kv_now=$(ufw status numbered 2>/dev/null | grep -E '^\\[ *3\\] ' | sed 's/[[:space:]]*$//')",
        "if [ \"$kv_now\" != '[ 3] 80   ALLOW IN    Anywhere   # it'\\''s' ]; then echo '규칙 목록이 바뀌었습니다. 새로고침 후 다시 시도하세요'; exit 1; fi",
        'ufw --force delete 3 2>&1',
        ')',
      ].join('\n'),
    );
  });

  it('puts the SSH rules ahead of every other one', () => {
    expect(sshRulesCommand([22])).toBe(
      [
        '(',
        'for kv_action in allow deny reject limit; do ufw delete "$kv_action" 22/tcp >/dev/null 2>&1; done',
        "if ufw show added 2>/dev/null | grep -q '^ufw '; then ufw insert 1 allow 22/tcp 2>&1; else ufw allow 22/tcp 2>&1; fi || exit 1",
        ')',
      ].join('\n'),
    );
  });
});

describe('ruleLine', () => {
  it.each([
    [1, '[ 1] 22/tcp                     ALLOW IN    Anywhere'],
    [10, '[10] 2222/tcp (v6)              LIMIT IN    Anywhere (v6)'],
    [16, null],
  ])('%d', (number, line) => expect(ruleLine(STATUS, number)).toBe(line));
});
