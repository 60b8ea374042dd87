// What the page knows of a database's tables: their columns, their unique
// keys and, from those, how a row is addressed. A row is changed only through
// a key that names exactly one row: the whole primary key, else a unique key
// over columns that cannot be NULL; a table with neither is shown read-only.

export interface DbEntry {
  name: string;
  tables: number;
  /** "{n} MB". */
  size: string;
}

export interface TableEntry {
  name: string;
  /** The catalogue's estimate, as text. */
  rows: string;
  size: string;
  engine: string;
  view: boolean;
}

/** A database name the page creates: letters, digits, "-" and "_", at most the server's 64. */
export function checkNewDatabaseName(name: string): string | null {
  return /^[a-zA-Z0-9_-]{1,64}$/.test(name) ? null : 'DB명은 영문, 숫자, 하이픈, 언더스코어만 가능합니다';
}

/** How a column's values travel: as text, as bytes, or only shown. */
export type ColumnKind = 'text' | 'binary' | 'bit' | 'spatial';

export interface ColumnInfo {
  name: string;
  /** The full type, "varchar(20)". */
  type: string;
  kind: ColumnKind;
  nullable: boolean;
  /** "PRI", "UNI", "MUL" or "". */
  key: string;
  extra: string;
  /** Computed by the server, never written. */
  generated: boolean;
  /** May hold values longer than the grid reads whole. */
  long: boolean;
}

export interface KeyIndex {
  name: string;
  unique: boolean;
  /** Column names in index order. */
  columns: string[];
}

export type RowAddress = { kind: 'primary' | 'unique'; index: string; columns: string[] } | { kind: 'none'; reason: string };

const BINARY_TYPES = new Set(['binary', 'varbinary', 'tinyblob', 'blob', 'mediumblob', 'longblob']);
const SPATIAL_TYPES = new Set([
  'geometry',
  'point',
  'linestring',
  'polygon',
  'multipoint',
  'multilinestring',
  'multipolygon',
  'geometrycollection',
]);
const LONG_TYPES = new Set(['char', 'varchar', 'tinytext', 'text', 'mediumtext', 'longtext', 'json', 'set', ...BINARY_TYPES]);

export function columnKind(dataType: string): ColumnKind {
  const type = dataType.toLowerCase();
  if (BINARY_TYPES.has(type)) return 'binary';
  if (type === 'bit') return 'bit';
  if (SPATIAL_TYPES.has(type)) return 'spatial';
  return 'text';
}

export function isLongType(dataType: string): boolean {
  return LONG_TYPES.has(dataType.toLowerCase());
}

/** A column's kind as the catalogue's full type tells it ("varchar(20)", "int(11) unsigned"). */
export function dataTypeOf(columnType: string): string {
  return /^[a-z]+/i.exec(columnType.trim())?.[0].toLowerCase() ?? '';
}

export function isGenerated(extra: string): boolean {
  return /\b(GENERATED|VIRTUAL|STORED|PERSISTENT)\b/i.test(extra);
}

/**
 * The key that addresses one row: the primary key, else the first unique key
 * whose columns are all NOT NULL and can be compared exactly (text or bytes).
 */
export function chooseAddress(columns: readonly ColumnInfo[], keys: readonly KeyIndex[], view: boolean): RowAddress {
  if (view) return { kind: 'none', reason: '뷰(VIEW)는 읽기 전용으로 보여 줍니다' };
  const byName = new Map(columns.map((column) => [column.name.toLowerCase(), column]));
  const usable = (key: KeyIndex) =>
    key.columns.length > 0 &&
    key.columns.every((name) => {
      const column = byName.get(name.toLowerCase());
      return column !== undefined && !column.nullable && (column.kind === 'text' || column.kind === 'binary');
    });
  const primary = keys.find((key) => key.name === 'PRIMARY');
  if (primary && usable(primary)) return { kind: 'primary', index: primary.name, columns: primary.columns };
  const unique = keys.find((key) => key.unique && key.name !== 'PRIMARY' && usable(key));
  if (unique) return { kind: 'unique', index: unique.name, columns: unique.columns };
  return {
    kind: 'none',
    reason: primary
      ? '기본 키로 행을 정확히 가리킬 수 없어 읽기 전용입니다'
      : '기본 키도, NULL이 없는 고유 키도 없어 행을 정확히 가리킬 수 없습니다 — 읽기 전용',
  };
}

/** "{name} ({columns})" of the key rows are addressed by, for the header. */
export function addressLabel(address: RowAddress): string {
  if (address.kind === 'none') return '';
  return `${address.kind === 'primary' ? '기본 키' : `고유 키 ${address.index}`} (${address.columns.join(', ')})`;
}
