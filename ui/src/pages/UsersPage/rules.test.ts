import { describe, expect, it } from 'vitest';
import { offeredShells, refusal } from './rules';

describe('offeredShells', () => {
  it('offers the known shells the server has, in the form order', () => {
    const installed = ['/bin/sh', '/bin/bash', '/usr/bin/bash', '/bin/rbash', '/usr/bin/sh', '/bin/dash', '/usr/sbin/nologin'];
    expect(offeredShells(installed).map((shell) => shell.label)).toEqual(['bash', 'sh', 'nologin (SFTP 전용)']);
  });
});

describe('refusal', () => {
  const facts = { loginUser: 'deploy', whoami: 'deploy', sudoers: new Set(['deploy', 'alice']) };
  it.each([
    ['root', { username: 'root', uid: 0 }, facts],
    ["the record's login user", { username: 'deploy', uid: 1000 }, facts],
    ['the login user as the server names it', { username: 'admin', uid: 1002 }, { ...facts, loginUser: 'Admin', whoami: 'admin' }],
    ['the last sudoer', { username: 'alice', uid: 1001 }, { ...facts, sudoers: new Set(['alice']) }],
    ['a system account', { username: 'www-data', uid: 33 }, facts],
    ['nobody', { username: 'nobody', uid: 65534 }, facts],
  ])('refuses %s', (_what, account, given) => expect(refusal(account, given)).toEqual(expect.any(String)));
  it('lets another account be changed', () => expect(refusal({ username: 'alice', uid: 1001 }, facts)).toBeNull());
});
