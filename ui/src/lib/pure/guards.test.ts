import { describe, expect, it } from 'vitest';
import { checkAccountChange, checkDestructivePath } from './guards';

describe('checkDestructivePath', () => {
  const homes = ['/home/alice', '/var/www/site1/', '/opt/app'];
  it.each(['/var/www/site2', '/home/alice/public_html', '/srv/data/old', '/tmp/kovrane-x', '/opt/app/cache'])('allows %s', (path) =>
    expect(checkDestructivePath(path, homes)).toBeNull(),
  );
  it.each([
    ['relative', 'var/www/x'],
    ['empty', ''],
    ['root', '/'],
    ['top level', '/etc'],
    ['top level with slash', '/usr/'],
    ['double slash', '/var//www/x'],
    ['dot segment', '/var/www/./x'],
    ['parent segment', '/var/www/x/../..'],
    ['variable', '/home/$USER/x'],
    ['glob', '/var/www/*'],
    ['newline', '/var/www/x\n/etc'],
    ['protected /home', '/home'],
    ['protected /var/www', '/var/www'],
    ['protected /srv', '/srv'],
    ['an account home', '/home/alice'],
    ['an account home written with a slash', '/var/www/site1'],
    ['a home outside /home', '/opt/app'],
  ])('refuses %s', (_case, path) => expect(checkDestructivePath(path, homes)).toEqual(expect.any(String)));
});

describe('checkAccountChange', () => {
  const facts = { loginUser: 'admin', sudoMembers: ['admin', 'bob'] };
  it.each([
    [{ name: 'carol', uid: 1002 }, facts, null],
    [{ name: 'bob', uid: 1001 }, facts, null],
    [{ name: 'root', uid: 0 }, facts, 'root 계정은 변경할 수 없습니다'],
    [{ name: 'toor', uid: 0 }, facts, 'root 계정은 변경할 수 없습니다'],
    [{ name: 'admin', uid: 1000 }, facts, '현재 접속에 쓰는 계정입니다: admin'],
    [{ name: 'www-data', uid: 33 }, facts, '시스템 계정입니다: www-data'],
    [{ name: 'nobody', uid: 65534 }, facts, '시스템 계정입니다: nobody'],
    [{ name: 'bob', uid: 1001 }, { loginUser: 'root', sudoMembers: ['bob'] }, 'sudo 그룹의 마지막 구성원입니다: bob'],
  ])('%j under %j', (account, given, expected) => expect(checkAccountChange(account, given)).toBe(expected));
});
