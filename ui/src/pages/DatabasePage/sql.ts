// The page's statements. Names go in backquotes (sqlIdentifier); texts the
// operator typed go as literals with quotes doubled (sqlString); cell values
// go as hex literals (values.ts). Statements the page reads several answers
// from print a marker row ("::NAME::") before each part. Every statement of
// the page's own starts by clearing NO_BACKSLASH_ESCAPES for its session, so
// a literal means the same on every server.
import { sqlIdentifier, sqlString } from '../../lib/pure/mysqlText';
import type { ColumnInfo, RowAddress } from './schema';
import { bytesLiteral, textLiteral } from './values';

export const PAGE_SIZE = 50;
/** Cells longer than this (in bytes) are read as a preview only, and are not edited in the grid. */
export const CELL_LIMIT = 8192;
/** Characters of such a preview. */
export const PREVIEW_CHARS = 200;

const SYSTEM_SCHEMAS = ['information_schema', 'performance_schema', 'sys', 'mysql'];

export const SESSION_MODE =
  "SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), ',NO_BACKSLASH_ESCAPES,', ','));";

function marker(name: string): string {
  return `SELECT '::${name}::';`;
}

/** A statement text of the page: the session mode first. */
export function statements(...parts: string[]): string {
  return [SESSION_MODE, ...parts].join('\n');
}

/** The login test: who the server says we are, and which server it is. */
export const LOGIN_SQL = 'SELECT CURRENT_USER(), VERSION();';

/** Every database, also those without a table, with its table count and size. */
export const DATABASES_SQL = statements(
  'SELECT HEX(s.SCHEMA_NAME), COUNT(t.TABLE_NAME), ROUND(COALESCE(SUM(t.DATA_LENGTH + t.INDEX_LENGTH), 0) / 1024 / 1024, 2)',
  'FROM information_schema.SCHEMATA s LEFT JOIN information_schema.TABLES t ON t.TABLE_SCHEMA = s.SCHEMA_NAME',
  `WHERE s.SCHEMA_NAME NOT IN (${SYSTEM_SCHEMAS.map(sqlString).join(', ')})`,
  'GROUP BY s.SCHEMA_NAME ORDER BY s.SCHEMA_NAME;',
);

export function tablesSql(database: string): string {
  return statements(
    'SELECT HEX(TABLE_NAME), TABLE_ROWS, ROUND((COALESCE(DATA_LENGTH, 0) + COALESCE(INDEX_LENGTH, 0)) / 1024 / 1024, 2), ENGINE, TABLE_TYPE',
    `FROM information_schema.TABLES WHERE TABLE_SCHEMA = ${sqlString(database)} ORDER BY TABLE_NAME;`,
  );
}

/** A table's columns and its unique keys, in two parts. */
/** A table of a database. */
export interface TableRef {
  database: string;
  table: string;
}

export function qualified({ database, table }: TableRef): string {
  return `${sqlIdentifier(database)}.${sqlIdentifier(table)}`;
}

export function structureSql({ database, table }: TableRef): string {
  const where = `WHERE TABLE_SCHEMA = ${sqlString(database)} AND TABLE_NAME = ${sqlString(table)}`;
  return statements(
    marker('COLUMNS'),
    `SELECT HEX(COLUMN_NAME), COLUMN_TYPE, DATA_TYPE, IS_NULLABLE, COLUMN_KEY, EXTRA FROM information_schema.COLUMNS ${where} ORDER BY ORDINAL_POSITION;`,
    marker('KEYS'),
    `SELECT HEX(INDEX_NAME), NON_UNIQUE, HEX(COLUMN_NAME) FROM information_schema.STATISTICS ${where} AND NON_UNIQUE = 0 ORDER BY INDEX_NAME, SEQ_IN_INDEX;`,
  );
}

/** The expression that reads one cell as hex (a long value as its preview). */
function cellExpression(column: ColumnInfo): string {
  const c = sqlIdentifier(column.name);
  const cut = column.long ? `IF(OCTET_LENGTH(${c}) > ${CELL_LIMIT}, LEFT(${c}, ${PREVIEW_CHARS}), ${c})` : c;
  switch (column.kind) {
    case 'binary':
      return `HEX(${cut})`;
    case 'bit':
      return `HEX(BIN(${c}))`;
    case 'spatial':
      return `HEX(CAST(ST_AsText(${c}) AS CHAR CHARACTER SET utf8mb4))`;
    default:
      return `HEX(CAST(${cut} AS CHAR CHARACTER SET utf8mb4))`;
  }
}

/** The positions of the long cells that were cut, as "0,3" (empty when none). */
function cutFlags(columns: readonly ColumnInfo[]): string {
  const flags = columns.flatMap((column, index) =>
    column.long ? [`IF(OCTET_LENGTH(${sqlIdentifier(column.name)}) > ${CELL_LIMIT}, '${index}', NULL)`] : [],
  );
  return flags.length === 0 ? "''" : `CONCAT_WS(',', ${flags.join(', ')})`;
}

/**
 * One page of rows, in key order so pages neither overlap nor skip (the last
 * field lists the cut cells), and the table's row count.
 */
export function pageSql(ref: TableRef, columns: readonly ColumnInfo[], address: RowAddress, page: number): string {
  const order = address.kind === 'none' ? '' : ` ORDER BY ${address.columns.map(sqlIdentifier).join(', ')}`;
  return statements(
    marker('ROWS'),
    `SELECT ${[...columns.map(cellExpression), cutFlags(columns)].join(', ')} FROM ${qualified(ref)}` +
      `${order} LIMIT ${PAGE_SIZE} OFFSET ${Math.max(0, Math.floor(page)) * PAGE_SIZE};`,
    marker('COUNT'),
    `SELECT COUNT(*) FROM ${qualified(ref)};`,
  );
}

/** A cell value as a literal of its column: bytes for binary columns (given as hex), text otherwise. */
export function cellLiteral(column: ColumnInfo, value: string | null): string {
  if (value === null) return 'NULL';
  return column.kind === 'binary' ? bytesLiteral(value) : textLiteral(value);
}

export interface KeyValue {
  column: ColumnInfo;
  /** Text, or hex for a binary column; never null (key columns are NOT NULL). */
  value: string;
}

function whereKey(key: readonly KeyValue[]): string {
  return key.map(({ column, value }) => `${sqlIdentifier(column.name)} = ${cellLiteral(column, value)}`).join(' AND ');
}

/**
 * A change of one row (`change` gets the WHERE to use), made only when
 * `where` names exactly one row of `target`; prints how many rows it named
 * ("::MATCHED::" then the count).
 */
export function oneRowChange(target: string, where: string, change: (where: string) => string): string {
  return statements(
    'START TRANSACTION;',
    `SELECT COUNT(*) INTO @kovrane_matched FROM ${target} WHERE ${where} FOR UPDATE;`,
    change(`${where} AND @kovrane_matched = 1`),
    marker('MATCHED'),
    'SELECT @kovrane_matched;',
    'COMMIT;',
  );
}

export interface Assignment {
  column: ColumnInfo;
  value: string | null;
}

export function updateRowSql(ref: TableRef, key: readonly KeyValue[], assignments: readonly Assignment[]): string {
  const set = assignments.map(({ column, value }) => `${sqlIdentifier(column.name)} = ${cellLiteral(column, value)}`).join(', ');
  return oneRowChange(qualified(ref), whereKey(key), (where) => `UPDATE ${qualified(ref)} SET ${set} WHERE ${where};`);
}

export function deleteRowSql(ref: TableRef, key: readonly KeyValue[]): string {
  return oneRowChange(qualified(ref), whereKey(key), (where) => `DELETE FROM ${qualified(ref)} WHERE ${where};`);
}

/** A new row from the cells the operator filled; every other column takes its default. */
export function insertRowSql(ref: TableRef, assignments: readonly Assignment[]): string {
  const names = assignments.map(({ column }) => sqlIdentifier(column.name)).join(', ');
  const values = assignments.map(({ column, value }) => cellLiteral(column, value)).join(', ');
  return statements(
    `INSERT INTO ${qualified(ref)} (${names}) VALUES (${values});`,
    // Read before the marker's own SELECT, which would answer -1.
    'SET @kovrane_inserted = ROW_COUNT();',
    marker('INSERTED'),
    'SELECT @kovrane_inserted;',
  );
}

// ---- databases -----------------------------------------------------------------

export type Host = 'localhost' | '%';
export const PRIVILEGES = ['ALL', 'SELECT', 'SELECT,INSERT,UPDATE', 'SELECT,INSERT,UPDATE,DELETE'] as const;
export type Privileges = (typeof PRIVILEGES)[number];

function account(user: string, host: string): string {
  return `${sqlString(user)}@${sqlString(host)}`;
}

function grantText(privileges: Privileges, database: string, user: string, host: string): string {
  const what = privileges === 'ALL' ? 'ALL PRIVILEGES' : privileges;
  return `GRANT ${what} ON ${sqlIdentifier(database)}.* TO ${account(user, host)};`;
}

export function accountExistsSql(user: string, host: string): string {
  return statements(`SELECT COUNT(*) FROM mysql.user WHERE User = ${sqlString(user)} AND Host = ${sqlString(host)};`);
}

export interface NewAccount {
  user: string;
  password: string;
  host: Host;
}

/** The database and, when asked for, its account with every right on it. */
export function createDatabaseSql(name: string, owner: NewAccount | null): string {
  const parts = [`CREATE DATABASE ${sqlIdentifier(name)} CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;`];
  if (owner) {
    parts.push(
      `CREATE USER ${account(owner.user, owner.host)} IDENTIFIED BY ${sqlString(owner.password)};`,
      grantText('ALL', name, owner.user, owner.host),
      'FLUSH PRIVILEGES;',
    );
  }
  return statements(...parts);
}

export function dropDatabaseSql(name: string): string {
  return statements(`DROP DATABASE ${sqlIdentifier(name)};`);
}

// ---- accounts --------------------------------------------------------------------

export const ACCOUNTS_SQL = statements("SELECT HEX(User), HEX(Host) FROM mysql.user WHERE User != '' ORDER BY User, Host;");

/** A new account (plain CREATE USER: an existing one is an error, never silently kept), with a grant on `database` when given. */
export function createAccountSql(fresh: NewAccount, database: string | null, privileges: Privileges): string {
  const parts = [`CREATE USER ${account(fresh.user, fresh.host)} IDENTIFIED BY ${sqlString(fresh.password)};`];
  if (database !== null) parts.push(grantText(privileges, database, fresh.user, fresh.host));
  parts.push('FLUSH PRIVILEGES;');
  return statements(...parts);
}

export function dropAccountSql(user: string, host: string): string {
  return statements(`DROP USER ${account(user, host)};`, 'FLUSH PRIVILEGES;');
}

/** How the account logs in (its plugins) and what it may do; hashes in these answers are never shown. */
export function accountFactsSql(user: string, host: string): string {
  return statements(
    marker('CREATE'),
    `SHOW CREATE USER ${account(user, host)};`,
    marker('GRANTS'),
    `SHOW GRANTS FOR ${account(user, host)};`,
  );
}

/** A new password. `keepSocket`: MariaDB's SET PASSWORD, which leaves "OR unix_socket" in place (ALTER USER would drop it). */
export function passwordSql(user: string, host: string, password: string, keepSocket: boolean): string {
  const change = keepSocket
    ? `SET PASSWORD FOR ${account(user, host)} = PASSWORD(${sqlString(password)});`
    : `ALTER USER ${account(user, host)} IDENTIFIED BY ${sqlString(password)};`;
  return statements(change, 'FLUSH PRIVILEGES;', marker('CREATE'), `SHOW CREATE USER ${account(user, host)};`);
}

export function grantSql(user: string, host: string, database: string, privileges: Privileges): string {
  return statements(grantText(privileges, database, user, host), 'FLUSH PRIVILEGES;');
}
