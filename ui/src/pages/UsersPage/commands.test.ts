import { describe, expect, it } from 'vitest';
import { PASSWORD_COMMAND, chpasswdSecret, createCommand, deleteCommand, lockCommand, addGroupCommand } from './commands';

describe('password commands', () => {
  const password = `p\\c'"$HOME 비밀`;
  it('carry the password only in the secret file, exactly as typed', () => {
    expect(chpasswdSecret('alice', password)).toEqual({ KOVRANE_CHPASSWD: `alice:${password}\n` });
    for (const text of [PASSWORD_COMMAND, createCommand('alice', '/bin/bash', true)]) {
      expect(text).toContain('chpasswd < "$KOVRANE_CHPASSWD"');
      expect(text).not.toMatch(/\|\s*chpasswd/);
    }
  });
  it('create refuses an existing account before useradd and chpasswd', () => {
    const text = createCommand('root', '/bin/bash', false);
    expect(text.indexOf("getent passwd -- 'root'")).toBeLessThan(text.indexOf('useradd'));
    expect(text).not.toContain('usermod');
  });
});

describe('change commands', () => {
  it('lock expires the account too, unlock restores both', () => {
    expect(lockCommand('alice', true)).toBe("usermod -L -e 1 -- 'alice' 2>&1");
    expect(lockCommand('alice', false)).toBe("usermod -U -e '' -- 'alice' 2>&1");
  });
  it('delete never forces and removes the home only after the own-home checks', () => {
    const text = deleteCommand('alice');
    expect(text).not.toMatch(/userdel -[a-z]*f/);
    expect(text.indexOf('userdel -r')).toBeGreaterThan(text.indexOf('stat -c %U'));
    expect(text).toContain(`systemctl restart 'php*-fpm.service'`);
  });
  it('group additions check the group exists and print the groups afterwards', () => {
    expect(addGroupCommand('alice', 'adm')).toContain("getent group -- 'adm'");
    expect(addGroupCommand('alice', 'adm')).toContain("id -nG -- 'alice'");
  });
});
