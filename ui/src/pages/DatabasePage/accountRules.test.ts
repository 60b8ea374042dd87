import { describe, expect, it } from 'vitest';
import { dropRefusal, passwordPlan, passwordRefusal } from './accountRules';

// SHOW CREATE USER as MariaDB 10.11 answers it on the test server (hashes shortened).
const ROOT = "CREATE USER `root`@`localhost` IDENTIFIED VIA mysql_native_password USING 'invalid' OR unix_socket";
const SOCKET_ONLY = 'CREATE USER `kvo`@`localhost` IDENTIFIED VIA unix_socket';
const PASSWORD_ONLY = "CREATE USER `kvp`@`%` IDENTIFIED BY PASSWORD '*B69027D4'";

describe('passwordPlan', () => {
  it.each([
    ['a password account: ALTER USER', PASSWORD_ONLY, true, { keepSocket: false }],
    ['password or socket on MariaDB: SET PASSWORD keeps the socket', ROOT, true, { keepSocket: true }],
    ['socket only: refused', SOCKET_ONLY, true, { refusal: expect.stringContaining('unix_socket') }],
    [
      'auth_socket on MySQL: refused',
      'CREATE USER `root`@`localhost` IDENTIFIED WITH auth_socket',
      false,
      { refusal: expect.stringContaining('auth_socket') },
    ],
  ])('%s', (_name, create, mariadb, expected) => {
    expect(passwordPlan(create, mariadb)).toEqual(expected);
  });
});

describe('guards', () => {
  it.each([
    ['root', 'localhost', '', true],
    ['mariadb.sys', 'localhost', '', true],
    ['mysql.session', 'localhost', '', true],
    ['debian-sys-maint', 'localhost', '', true],
    ['app', 'localhost', 'app@localhost', true],
    ['app', '%', 'app@localhost', false],
    ['app', 'localhost', 'root@localhost', false],
  ])('dropping %s@%s (logged in as "%s") refused: %s', (user, host, login, refused) => {
    expect(dropRefusal({ user, host }, login) !== null).toBe(refused);
  });

  it("sets root's password (keeping its socket) but no other system account's", () => {
    expect(passwordRefusal({ user: 'root', host: 'localhost' })).toBeNull();
    expect(passwordRefusal({ user: 'mariadb.sys', host: 'localhost' })).not.toBeNull();
  });
});
