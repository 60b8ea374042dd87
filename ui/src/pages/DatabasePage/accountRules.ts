// Guards of account changes: the server's own accounts and the account the
// page logs in with are never dropped, and a new password never takes away
// an account's socket login.
import type { DbAccount } from './parse';

/** Accounts the server or the distribution relies on (MariaDB, MySQL 8, Debian and Ubuntu). */
const SYSTEM_ACCOUNTS = new Set(['root', 'mariadb.sys', 'mysql', 'mysql.sys', 'mysql.session', 'mysql.infoschema', 'debian-sys-maint']);

export function isSystemAccount(user: string): boolean {
  return SYSTEM_ACCOUNTS.has(user);
}

export function isLoginAccount(account: DbAccount, loginAccount: string): boolean {
  return loginAccount !== '' && `${account.user}@${account.host}` === loginAccount;
}

/** Why the account may not be dropped, or null. */
export function dropRefusal(account: DbAccount, loginAccount: string): string | null {
  if (isSystemAccount(account.user)) return `${account.user}은(는) 서버가 쓰는 시스템 계정이라 삭제할 수 없습니다`;
  if (isLoginAccount(account, loginAccount)) return '이 페이지가 접속에 쓰는 계정이라 삭제할 수 없습니다';
  return null;
}

/** Why the account's password may not be set here, or null. */
export function passwordRefusal(account: DbAccount): string | null {
  if (isSystemAccount(account.user) && account.user !== 'root')
    return `${account.user}은(는) 서버가 쓰는 시스템 계정이라 비밀번호를 바꾸지 않습니다`;
  return null;
}

/** The account logs in through the server's socket (MariaDB unix_socket, MySQL auth_socket). */
export function hasSocketLogin(createUser: string): boolean {
  return /\b(unix_socket|auth_socket)\b/i.test(createUser);
}

export type PasswordPlan = { keepSocket: boolean } | { refusal: string };

/**
 * How to set a new password without losing the socket login: ALTER USER
 * replaces every way an account logs in, so a socket account keeps it only
 * through MariaDB's SET PASSWORD, and only when a password plugin stands
 * beside the socket ("… mysql_native_password … OR unix_socket").
 */
export function passwordPlan(createUser: string, mariadb: boolean): PasswordPlan {
  if (!hasSocketLogin(createUser)) return { keepSocket: false };
  if (mariadb && /\bmysql_native_password\b/i.test(createUser)) return { keepSocket: true };
  return {
    refusal: mariadb
      ? '이 계정은 소켓(unix_socket)으로만 로그인합니다 — 비밀번호를 정하면 소켓 로그인이 사라지므로 바꾸지 않았습니다'
      : '이 계정은 소켓(auth_socket)으로 로그인합니다 — 비밀번호를 정하면 소켓 로그인이 사라지므로 바꾸지 않았습니다',
  };
}

/** The database a grant names: one of the listed ones, or null for none. */
export function listedDatabase(db: string, databases: readonly string[]): string | null {
  return db !== '' && databases.includes(db) ? db : null;
}
