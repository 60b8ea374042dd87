// Statements for the server's MySQL or MariaDB through the secret-file command
// (the texts and readers are in pure/mysqlText.ts).
import {
  MYSQL_OPTIONS,
  MYSQL_STATEMENT,
  mysqlCommand,
  optionFile,
  parseMysqlOutput,
  type DbLogin,
  type MysqlOptions,
  type MysqlResult,
} from '../pure/mysqlText';
import { errorText } from '../pure/outcome';
import { runWithSecrets } from './run';

/**
 * Runs `sql` with the login of `login` on the server (as root by default, so
 * a socket login is the system's root). Never rejects: a refused call is a
 * failed result with the core's text.
 */
export async function runMysql(
  serverId: string,
  login: DbLogin,
  sql: string,
  options: MysqlOptions & { root?: boolean } = {},
): Promise<MysqlResult> {
  try {
    const cnf = optionFile(login);
    const secrets: Record<string, string> = { [MYSQL_STATEMENT]: sql };
    if (cnf !== null) secrets[MYSQL_OPTIONS] = cnf;
    const result = await runWithSecrets(serverId, mysqlCommand(cnf !== null, options), secrets, options.root ?? true);
    return parseMysqlOutput(result?.stdout ?? '', options.xml);
  } catch (error) {
    return { ok: false, rows: [], columns: [], errors: [], status: null, error: errorText(error) || '오류' };
  }
}
