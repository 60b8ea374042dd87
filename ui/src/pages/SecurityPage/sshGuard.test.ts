import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { deleteRuleCommand, enableCommand } from './commands';
import { addedRuleCovers, deleteRefusal, missingSshPorts, ruleLine, sshPortsOf, targetCovers } from './sshGuard';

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

describe('addedRuleCovers', () => {
  it.each([
    ['ufw allow 22/tcp', 22, true],
    ['ufw limit 2222/tcp', 2222, true],
    ['ufw allow in 22', 22, true],
    ['ufw deny 22/tcp', 22, false],
    ['ufw allow 22/udp', 22, false],
    ['ufw allow OpenSSH', 22, true],
    ["ufw allow 1000:2000/tcp comment 'range'", 1022, true],
    ['ufw allow proto tcp from any to any port 22', 22, true],
    // Only some sources or one interface: the operator may not be among them.
    ['ufw allow from 10.0.0.0/8 to any port 22 proto tcp', 22, false],
    ['ufw allow in on eth0 to any port 22', 22, false],
    ['ufw reject out 25/tcp', 25, false],
    ['(None)', 22, false],
  ])('%s for %d: %s', (line, port, covers) => expect(addedRuleCovers(line, port)).toBe(covers));
});

describe('missingSshPorts', () => {
  it.each([
    [ADDED, [22], []],
    [ADDED, [22, 2222], []],
    [ADDED, [22, 2200], [2200]],
    ["Added user rules (see 'ufw status' for running firewall):\n(None)\n", [22, 2222], [22, 2222]],
    ["Added user rules (see 'ufw status' for running firewall):\nufw allow from 10.0.0.0/8 to any port 22 proto tcp\n", [22], [22]],
  ])('%#', (added, ports, missing) => expect(missingSshPorts(added, ports)).toEqual(missing));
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
      'SSH 포트 22/tcp를 허용하는 유일한 규칙이라 방화벽이 활성인 동안 삭제할 수 없습니다',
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
      'SSH 포트 2222/tcp를 허용하는 유일한 규칙이라 방화벽이 활성인 동안 삭제할 수 없습니다',
    ],
    [
      'the range rule alone covers 1500',
      STATUS,
      8,
      [1500],
      true,
      'SSH 포트 1500/tcp를 허용하는 유일한 규칙이라 방화벽이 활성인 동안 삭제할 수 없습니다',
    ],
    // A rule for some sources does not count as keeping SSH open.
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

  it('adds the missing SSH rules before enabling', () => {
    expect(enableCommand([])).toBe('(\nufw --force enable 2>&1\n)');
    expect(enableCommand([22, 2222])).toBe(
      '(\nufw allow 22/tcp 2>&1 || exit 1\nufw allow 2222/tcp 2>&1 || exit 1\nufw --force enable 2>&1\n)',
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
