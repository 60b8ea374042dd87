// Statements for the server's MySQL or MariaDB, run with the command-line
// client. The statement travels as a file on the client's standard input (no
// shell quoting, no length limit, nothing in the command text, and batch
// output even on a pseudo-terminal); a password only ever in an owner-only
// option file named first as the extra-defaults file. Both files go through
// the secret-file command.
import { statusOf } from './markers';
import { lines } from './parse';
import { shellQuote } from './quote';

/** The members of a server record that say how to log in to its database server. */
export interface DbLogin {
  db_use_socket?: boolean;
  db_user?: string;
  db_password?: string;
}

/** A name in backquotes, a backquote inside doubled. */
export function sqlIdentifier(name: string): string {
  return `\`${name.replace(/`/g, '``')}\``;
}

/**
 * A string literal safe under every sql_mode: backslashes doubled, quotes
 * written ''. (A quote escaped with a backslash closes the string when
 * NO_BACKSLASH_ESCAPES is on; doubled it never does.) Under NO_BACKSLASH_ESCAPES
 * a doubled backslash reads as two: pages that match texts with backslashes
 * must not run in that mode.
 */
export function sqlString(value: string): string {
  return `'${value.replace(/\\/g, '\\\\').replace(/'/g, "''")}'`;
}

function optionValue(value: string): string {
  return `"${value.replace(/\\/g, '\\\\').replace(/"/g, '\\"')}"`;
}

/** The option file of a password login; null for a socket login. Throws on a value an option file cannot hold. */
export function optionFile(login: DbLogin): string | null {
  if (login.db_use_socket !== false) return null;
  const user = login.db_user || 'root';
  const password = login.db_password ?? '';
  if (/[\r\n\0]/.test(user + password)) throw new Error('DB 사용자나 비밀번호에 줄바꿈이나 NUL 문자를 쓸 수 없습니다');
  return `[client]\nuser=${optionValue(user)}\n${password ? `password=${optionValue(password)}\n` : ''}`;
}

export interface MysqlOptions {
  /** The default database. */
  database?: string;
  /** Leave out the line of column names (-N). */
  noColumnNames?: boolean;
  /** XML output (-X), the one form that tells SQL NULL from the text "NULL". */
  xml?: boolean;
}

/** The secrets that carry the statement and the option file. */
export const MYSQL_STATEMENT = 'KOVRANE_SQL';
export const MYSQL_OPTIONS = 'KOVRANE_MYCNF';

/** The command text; the rows and the client's complaints come back in separate sections. */
export function mysqlCommand(withPassword: boolean, options: MysqlOptions = {}): string {
  const args = ['mysql'];
  if (withPassword) args.push(`--defaults-extra-file="$${MYSQL_OPTIONS}"`);
  args.push(options.xml ? '-X' : '-B');
  if (options.noColumnNames) args.push('-N');
  if (options.database !== undefined) args.push(shellQuote(`--database=${options.database}`));
  return [
    'e=$(mktemp) || exit 1',
    'echo ::ROWS::',
    `${args.join(' ')} <"$${MYSQL_STATEMENT}" 2>"$e"`,
    'rc=$?',
    'echo ::ERRORS::',
    'cat "$e"; rm -f "$e"',
    'echo ::END::',
    'echo "KOVRANE_RC=$rc"',
  ].join('\n');
}

/** A batch field as the client wrote it, read back: \n, \t, \\ and \0 un-escaped. */
export function unescapeBatchField(field: string): string {
  return field.replace(/\\([nt0\\])/g, (_all, code: string) => ({ n: '\n', t: '\t', '0': '\0', '\\': '\\' })[code] as string);
}

/**
 * Batch rows. The client writes SQL NULL and the text "NULL" alike; both come
 * back as null here (ask for XML output where the difference matters).
 */
export function parseBatch(text: string): (string | null)[][] {
  return lines(text).map((line) => line.split('\t').map((field) => (field === 'NULL' ? null : unescapeBatchField(field))));
}

function unescapeXml(text: string): string {
  return text.replace(/&(lt|gt|amp|quot|apos|#\d+|#x[0-9a-fA-F]+);/g, (_all, entity: string) => {
    if (entity.startsWith('#x')) return String.fromCodePoint(Number.parseInt(entity.slice(2), 16));
    if (entity.startsWith('#')) return String.fromCodePoint(Number.parseInt(entity.slice(1), 10));
    return { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" }[entity] as string;
  });
}

export interface XmlResult {
  columns: string[];
  rows: (string | null)[][];
}

/** The rows of the client's XML output; a field with xsi:nil is null. Several result sets are read as one. */
export function parseXml(text: string): XmlResult {
  const columns: string[] = [];
  const rows: (string | null)[][] = [];
  for (const row of text.matchAll(/<row>([\s\S]*?)<\/row>/g)) {
    const values: (string | null)[] = [];
    const field = /<field name="([^"]*)"(\s+xsi:nil="true")?\s*(?:\/>|>([\s\S]*?)<\/field>)/g;
    for (const match of row[1].matchAll(field)) {
      if (rows.length === 0) columns.push(unescapeXml(match[1]));
      values.push(match[2] ? null : unescapeXml(match[3] ?? ''));
    }
    rows.push(values);
  }
  return { columns, rows };
}

export interface MysqlResult {
  ok: boolean;
  /** Batch rows (the first is the column names unless -N); from XML: the data rows. */
  rows: (string | null)[][];
  /** Column names of XML output. */
  columns: string[];
  /** "ERROR nnnn (...)" lines and anything else the client complained. */
  errors: string[];
  /** The client's exit status, null when the run did not get that far. */
  status: number | null;
  /** What to show after "{what} 실패: ". */
  error: string;
}

const ECHO_RULE = '--------------';

/**
 * The client's complaints without the failed statement, which it echoes
 * between two rules before the ERROR line in batch mode: a statement may hold
 * a password (CREATE USER ... IDENTIFIED BY), and it is the page's own text anyway.
 */
function complaints(text: string): string[] {
  const kept: string[] = [];
  let inEcho = false;
  for (const line of lines(text)) {
    if (line.trim() === ECHO_RULE) {
      inEcho = !inEcho;
      continue;
    }
    if (!inEcho && line.trim() !== '') kept.push(line);
  }
  return kept;
}

export function parseMysqlOutput(output: string, xml = false): MysqlResult {
  // Rows are data, and so may be the echo of a failed statement: the markers that close
  // them are the last of their kind, printed after everything the client wrote.
  const all = lines(output);
  const trimmed = all.map((line) => line.trim());
  const lastOf = (marker: string) => trimmed.lastIndexOf(marker);
  const open = trimmed.indexOf('::ROWS::');
  const errorsAt = lastOf('::ERRORS::');
  const endAt = lastOf('::END::');
  const complete = open >= 0 && errorsAt > open && endAt > errorsAt;
  const rowsText = open < 0 ? '' : all.slice(open + 1, complete ? errorsAt : undefined).join('\n');
  const errors = complete ? complaints(all.slice(errorsAt + 1, endAt).join('\n')) : [];
  const status = complete ? statusOf(all.slice(endAt).join('\n')) : null;
  const parsed = xml ? parseXml(rowsText) : { columns: [], rows: parseBatch(rowsText) };
  const ok = status === 0;
  const error = ok
    ? ''
    : errors.join('\n') ||
      (status === null ? `명령이 끝을 알리지 않았습니다\n${lines(output).slice(-10).join('\n')}`.trim() : `종료 코드 ${status}`);
  return { ok, rows: parsed.rows, columns: parsed.columns, errors, status, error };
}

/** The error number of the first "ERROR nnnn" line, or null. */
export function mysqlErrorCode(result: MysqlResult): number | null {
  for (const line of result.errors) {
    const match = /^ERROR (\d+)/.exec(line.trim());
    if (match) return Number(match[1]);
  }
  return null;
}

/** The client, logging in with the option file when the login has one ("$KOVRANE_MYCNF"). */
export function mysqlClient(withPassword: boolean): string {
  return withPassword ? `mysql --defaults-extra-file="$${MYSQL_OPTIONS}"` : 'mysql';
}

/**
 * A statement as one step of a marked run (`runMarked`, `runSteps`): its
 * complaints in the output, the client's exit status the command's. Throws
 * when the login cannot be written to an option file.
 */
export function mysqlStep(login: DbLogin, sql: string): { command: string; secrets: Record<string, string> } {
  const cnf = optionFile(login);
  const secrets: Record<string, string> = { [MYSQL_STATEMENT]: sql };
  if (cnf !== null) secrets[MYSQL_OPTIONS] = cnf;
  return { command: `${mysqlClient(cnf !== null)} -B <"$${MYSQL_STATEMENT}" 2>&1`, secrets };
}
