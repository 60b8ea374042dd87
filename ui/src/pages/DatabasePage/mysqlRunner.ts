// The page's way to its server's database: the login of the server's record
// as it stands when the statement starts (its password from the credential
// store, so the stored secrets must be back first), always the record of the
// server the action was pinned to.
import { alert, runMysql, secretsLoaded, useStore, type DbLogin, type MysqlResult } from '../../shell/pageContract';

export async function loginOf(serverId: string): Promise<DbLogin> {
  await secretsLoaded;
  const server = useStore.getState().servers.find((entry) => entry.id === serverId);
  return { db_use_socket: server?.db_use_socket, db_user: server?.db_user, db_password: server?.db_password };
}

export function sameLogin(a: DbLogin, b: DbLogin): boolean {
  return (a.db_use_socket !== false) === (b.db_use_socket !== false) && a.db_user === b.db_user && a.db_password === b.db_password;
}

export function usesPassword(login: DbLogin): boolean {
  return login.db_use_socket === false;
}

/** Runs the page's statement with the server's login. */
export async function mysql(
  serverId: string,
  sql: string,
  options: { database?: string; noColumnNames?: boolean } = {},
): Promise<MysqlResult> {
  return runMysql(serverId, await loginOf(serverId), sql, options);
}

/**
 * A message box for an action's outcome; one that ends after the operator
 * turned to another server still shows, naming the server it was for.
 */
export function report(serverId: string, shownHere: boolean, text: string): void {
  if (shownHere) return alert(text);
  const name = useStore.getState().servers.find((entry) => entry.id === serverId)?.name ?? serverId;
  alert(`[${name}] ${text}`);
}
