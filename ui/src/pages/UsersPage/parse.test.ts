import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { buildAccounts, existsFrom, lockedFrom, parseLastLogins, parseLockLoad, parsePlainLoad } from './parse';

// Captured on the test server: the load as kvt_key over SSH on a terminal
// (kvt_key logged in twice, kvt_nopw in sudo, kvx_locked locked and expired
// with nologin), and the root part as root.
const fixture = (name: string) => readFileSync(path.join(__dirname, 'fixtures', name), 'utf8');
const TODAY = 20_801; // 2026-12-14

describe('the load', () => {
  const plain = parsePlainLoad(fixture('load.txt'));
  const lock = parseLockLoad(fixture('lock-state.txt'));

  it('reads every section of a real load', () => {
    expect(plain.complete).toBe(true);
    expect(plain.whoami).toBe('kvt_key');
    expect(plain.shells).toEqual([
      '/bin/sh',
      '/bin/bash',
      '/bin/rbash',
      '/bin/dash',
      '/usr/bin/sh',
      '/usr/bin/bash',
      '/usr/bin/rbash',
      '/usr/bin/dash',
      '/usr/sbin/nologin',
    ]);
    expect(lock).not.toBeNull();
  });

  it('builds the rows with groups, sudo, lock state and last login', () => {
    const accounts = buildAccounts({ ...plain, ...lock!, today: TODAY });
    expect(accounts.map((account) => account.username)).toEqual([
      'root',
      'kvt_pass',
      'kvt_sudo',
      'kvt_nopw',
      'kvt_key',
      'kvt_su',
      'kvx_locked',
    ]);
    const byName = new Map(accounts.map((account) => [account.username, account]));
    expect(byName.get('root')).toMatchObject({ uid: 0, hasSudo: true, locked: false, home: '/root', shell: '/bin/bash' });
    expect(byName.get('kvt_nopw')).toMatchObject({ hasSudo: true, sudoByRule: false, groups: 'sudo' });
    // kvt_sudo's rights come from a file in /etc/sudoers.d, not the group: sudo itself says it may run commands.
    expect(byName.get('kvt_sudo')).toMatchObject({ hasSudo: false, sudoByRule: true, groups: '', locked: false });
    expect(byName.get('kvt_pass')).toMatchObject({ hasSudo: false, sudoByRule: false });
    expect(byName.get('kvx_locked')).toMatchObject({ locked: true, shell: '/usr/sbin/nologin', uid: 1005 });
    expect(byName.get('kvt_key')?.lastLogin).toBe('pts/2 10.231.3.1 Mon');
  });

  it('keeps the previous lock states when the root part failed', () => {
    const accounts = buildAccounts({ ...plain, passwdS: null, expiries: '', today: TODAY }, new Set(['kvt_su']));
    expect(accounts.filter((account) => account.locked).map((account) => account.username)).toEqual(['kvt_su']);
  });

  it('takes an incomplete load for a failure', () => {
    expect(parsePlainLoad(fixture('load.txt').split('::SHELLS::')[0]).complete).toBe(false);
    expect(parseLockLoad('root P 2026-12-14 0 99999 7 -1\n')).toBeNull();
  });
});

describe('checks', () => {
  it.each([
    ['a count', '1\n', true],
    ['zero', '0\n', false],
    ['a profile line before the count', 'welcome\n2', true],
    ['nothing', '', false],
  ])('existence from %s', (_what, output, exists) => expect(existsFrom(output)).toBe(exists));

  it.each([
    ['a locked password', 'alice L 2026-12-14 0 99999 7 -1\n::EXPIRE::\nalice:\n::END::', true],
    ['an expired account with a usable password', 'alice P 2026-12-14 0 99999 7 -1\n::EXPIRE::\nalice:1\n::END::', true],
    ['an expiry still to come', 'alice P 2026-12-14 0 99999 7 -1\n::EXPIRE::\nalice:30000\n::END::', false],
    ['an active account', 'alice P 2026-12-14 0 99999 7 -1\n::EXPIRE::\nalice:\n::END::', false],
  ])('lock state of %s', (_what, output, locked) => expect(lockedFrom(output, 'alice', TODAY)).toBe(locked));

  it('reads "**Never" as no login', () => expect(parseLastLogins('bob **Never logged in\n').get('bob')).toBe('접속 없음'));
});
