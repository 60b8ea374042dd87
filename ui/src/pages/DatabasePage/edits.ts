// The grid's edits: which cells may be edited and why not, the drafts kept
// beside the untouched rows (only cells whose value really changed), and the
// key and assignments a save sends.
import type { GridRow } from './parse';
import type { ColumnInfo, RowAddress } from './schema';
import type { Assignment, KeyValue } from './sql';

/** Why a cell cannot be edited in the grid, or null when it can. */
export function cellLock(column: ColumnInfo, row: GridRow | null, index: number, address: RowAddress): string | null {
  if (address.kind === 'none' && row !== null) return address.reason;
  if (column.generated) return '계산되는 열(GENERATED)이라 바꿀 수 없습니다';
  if (column.kind === 'binary') return '이진 데이터는 여기서 편집하지 않습니다';
  if (column.kind !== 'text') return '이 형식은 여기서 편집하지 않습니다';
  if (row === null) return null;
  if (row.cut.has(index)) return '값이 너무 길어 일부만 읽었습니다 — SQL 콘솔에서 바꾸세요';
  if (row.unreadable.has(index)) return '값을 읽을 수 없습니다';
  if (row.values[index]?.includes('\r')) return 'CR 문자가 있어 여기서 편집하면 값이 바뀝니다 — SQL 콘솔에서 바꾸세요';
  return null;
}

/**
 * Changed cells by row (its key as loaded, `rowId`), then by column position.
 * Keyed by the row, not its place: a save can move rows, and a draft must
 * never land on another row.
 */
export type Drafts = ReadonlyMap<string, ReadonlyMap<number, string | null>>;

/** The key of a row as loaded (never its draft). Null when the table has none or a key cell is missing. */
export function rowKey(columns: readonly ColumnInfo[], address: RowAddress, original: GridRow): KeyValue[] | null {
  if (address.kind === 'none') return null;
  const key: KeyValue[] = [];
  for (const name of address.columns) {
    const index = columns.findIndex((column) => column.name.toLowerCase() === name.toLowerCase());
    const value = index < 0 ? null : original.values[index];
    if (index < 0 || value === null || original.cut.has(index) || original.unreadable.has(index)) return null;
    key.push({ column: columns[index], value });
  }
  return key;
}

/** A row's identity for its drafts. */
export function rowIdOf(key: readonly KeyValue[]): string {
  return JSON.stringify(key.map(({ value }) => value));
}

/**
 * Drafts after the operator confirmed `value` for a cell: a value equal to the
 * untouched one (NULL to NULL included) is no change and leaves no draft.
 */
export function withDraft(drafts: Drafts, rowId: string, original: string | null, column: number, value: string | null): Drafts {
  const next = new Map(drafts);
  const cells = new Map(next.get(rowId) ?? []);
  if (value === original) cells.delete(column);
  else cells.set(column, value);
  if (cells.size === 0) next.delete(rowId);
  else next.set(rowId, cells);
  return next;
}

/** Drafts after a row's `saved` cells were written: a cell edited again meanwhile keeps its newer draft. */
export function withoutSaved(drafts: Drafts, rowId: string, saved: ReadonlyMap<number, string | null>): Drafts {
  const cells = new Map(drafts.get(rowId) ?? []);
  for (const [column, value] of saved) if (cells.get(column) === value) cells.delete(column);
  const next = new Map(drafts);
  if (cells.size === 0) next.delete(rowId);
  else next.set(rowId, cells);
  return next;
}

/** The value a cell shows: its draft when it has one. */
export function shownValue(cells: ReadonlyMap<number, string | null> | undefined, original: GridRow, column: number): string | null {
  return cells?.has(column) ? (cells.get(column) ?? null) : original.values[column];
}

/** "a=1, b=2": the key as the delete question names it. */
export function keyText(key: readonly KeyValue[]): string {
  return key.map(({ column, value }) => `${column.name}=${column.kind === 'binary' ? `0x${value}` : value}`).join(', ');
}

export function assignments(columns: readonly ColumnInfo[], cells: ReadonlyMap<number, string | null>): Assignment[] {
  return [...cells].sort(([a], [b]) => a - b).map(([index, value]) => ({ column: columns[index], value }));
}

/** A cell as the grid shows it: binary as hex, a preview with an ellipsis. */
export function cellText(column: ColumnInfo, value: string | null, cut: boolean): string | null {
  if (value === null) return null;
  const text = column.kind === 'binary' ? `0x${value}` : value;
  return cut ? `${text}…` : text;
}
