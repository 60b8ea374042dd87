// Reading the client's answers: batch rows (un-escaped by the kit, NULL as
// null) split into the parts the statements marked, names and cells decoded
// from hex. Never throws: a row that does not fit is left out.
import type { ColumnInfo, DbEntry, KeyIndex, TableEntry } from './schema';
import { columnKind, dataTypeOf, isGenerated, isLongType } from './schema';
import { bytesOfHex, textOfHex } from './values';

export type Rows = readonly (readonly (string | null)[])[];

/** The rows after each marker row "::NAME::", by name; rows before the first marker go under "". */
export function parts(rows: Rows): Map<string, (string | null)[][]> {
  const found = new Map<string, (string | null)[][]>([['', []]]);
  let current = found.get('')!;
  for (const row of rows) {
    const mark = row.length === 1 ? /^::([A-Z]+)::$/.exec(row[0] ?? '') : null;
    if (mark) {
      current = [];
      found.set(mark[1], current);
    } else {
      current.push([...row]);
    }
  }
  return found;
}

function count(text: string | null | undefined): number {
  const value = Number.parseInt(text ?? '', 10);
  return Number.isFinite(value) ? value : 0;
}

function megabytes(text: string | null | undefined): string {
  return `${text ?? '0'} MB`;
}

export interface LoginFacts {
  /** The account the server logged us in as, "user@host". */
  account: string;
  version: string;
  mariadb: boolean;
}

export function parseLogin(rows: Rows): LoginFacts | null {
  const row = rows.find((fields) => fields.length >= 2 && (fields[0] ?? '').includes('@'));
  if (!row) return null;
  const version = row[1] ?? '';
  return { account: row[0] ?? '', version, mariadb: /mariadb/i.test(version) };
}

/** The last line of a failed login, or the message for a refused password. */
export function loginError(error: string): string {
  if (error.includes('Access denied')) return '접속 거부 — 사용자명/비밀번호를 확인하세요';
  const last = error.trim().split('\n').pop()?.trim();
  return last || '연결 실패';
}

export function parseDatabases(rows: Rows): DbEntry[] {
  return rows.flatMap((row) => {
    const name = textOfHex(row[0] ?? undefined);
    return name ? [{ name, tables: count(row[1]), size: megabytes(row[2]) }] : [];
  });
}

export function parseTables(rows: Rows): TableEntry[] {
  return rows.flatMap((row) => {
    const name = textOfHex(row[0] ?? undefined);
    if (!name) return [];
    return [{ name, rows: row[1] ?? '0', size: megabytes(row[2]), engine: row[3] ?? '', view: row[4] === 'VIEW' }];
  });
}

export interface Structure {
  columns: ColumnInfo[];
  keys: KeyIndex[];
}

export function parseStructure(rows: Rows): Structure {
  const found = parts(rows);
  const columns = (found.get('COLUMNS') ?? []).flatMap((row): ColumnInfo[] => {
    const name = textOfHex(row[0] ?? undefined);
    if (!name) return [];
    const dataType = (row[2] ?? dataTypeOf(row[1] ?? '')).toLowerCase();
    const extra = row[5] ?? '';
    return [
      {
        name,
        type: row[1] ?? '',
        kind: columnKind(dataType),
        nullable: row[3] === 'YES',
        key: row[4] ?? '',
        extra,
        generated: isGenerated(extra),
        long: isLongType(dataType),
      },
    ];
  });
  const keys: KeyIndex[] = [];
  for (const row of found.get('KEYS') ?? []) {
    const name = textOfHex(row[0] ?? undefined);
    const column = textOfHex(row[2] ?? undefined);
    if (!name) continue;
    let key = keys.find((entry) => entry.name === name);
    if (!key) {
      key = { name, unique: row[1] === '0', columns: [] };
      keys.push(key);
    }
    // An index over an expression (MySQL 8) names no column: it cannot address a row.
    if (column) key.columns.push(column);
    else key.columns.length = 0;
  }
  return { columns, keys: keys.filter((key) => key.columns.length > 0) };
}

export interface GridRow {
  /** Text per column; hex for a binary column; null for NULL. */
  values: (string | null)[];
  /** Columns whose value is only a preview (too long to read whole). */
  cut: ReadonlySet<number>;
  /** Columns whose value could not be decoded. */
  unreadable: ReadonlySet<number>;
}

/** One page as `pageSql` reads it: one hex field per column, then the list of cut cells; and the row count. */
export function parsePage(rows: Rows, columns: readonly ColumnInfo[]): { rows: GridRow[]; count: number } {
  const found = parts(rows);
  return { rows: gridRows(found.get('ROWS') ?? [], columns), count: count(found.get('COUNT')?.[0]?.[0]) };
}

function gridRows(rows: Rows, columns: readonly ColumnInfo[]): GridRow[] {
  return rows.flatMap((row) => {
    if (row.length !== columns.length + 1) return [];
    const unreadable = new Set<number>();
    const values = columns.map((column, index) => {
      const field = row[index];
      if (field === null) return null;
      if (column.kind === 'binary') {
        if (bytesOfHex(field) !== null) return field;
        unreadable.add(index);
        return '';
      }
      const text = textOfHex(field);
      if (text === undefined) {
        unreadable.add(index);
        return '';
      }
      return text;
    });
    const cut = new Set((row[columns.length] ?? '').split(',').flatMap((part) => (/^\d+$/.test(part) ? [Number(part)] : [])));
    return [{ values, cut, unreadable }];
  });
}

/** The count a marked part printed ("::MATCHED::", "::INSERTED::"), null when missing. */
export function markedCount(rows: Rows, name: string): number | null {
  const text = parts(rows).get(name)?.[0]?.[0];
  return text !== undefined && text !== null && /^\d+$/.test(text) ? Number(text) : null;
}

export interface DbAccount {
  user: string;
  host: string;
}

export function parseAccounts(rows: Rows): DbAccount[] {
  return rows.flatMap((row) => {
    const user = textOfHex(row[0] ?? undefined);
    const host = textOfHex(row[1] ?? undefined);
    return user && host !== undefined && host !== null ? [{ user, host: host.trim() }] : [];
  });
}

export interface AccountFacts {
  /** SHOW CREATE USER's text (holds a hash: never shown). */
  create: string;
  /** SHOW GRANTS lines with every hash taken out. */
  grants: string[];
}

/** A grant or account line without the password hash or plugin data it may carry. */
export function withoutSecrets(line: string): string {
  return line.replace(/\b(PASSWORD|USING|AS)\s+'(?:[^']|'')*'/gi, "$1 '…'");
}

export function parseAccountFacts(rows: Rows): AccountFacts {
  const found = parts(rows);
  const create = (found.get('CREATE') ?? []).map((row) => row[0] ?? '').join('\n');
  const grants = (found.get('GRANTS') ?? []).map((row) => withoutSecrets(row[0] ?? ''));
  return { create, grants };
}
