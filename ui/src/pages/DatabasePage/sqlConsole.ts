// The SQL console: its presets, how a run's answer is shown, and the UPDATE
// made from an edited result cell, which addresses its row by the table's
// real key the way the grid does.
import { sqlIdentifier, sqlString } from '../../lib/pure/mysqlText';
import type { RowAddress } from './schema';
import { oneRowChange, qualified } from './sql';

export interface Preset {
  label: string;
  text: string;
}

export const PRESETS: readonly Preset[] = [
  { label: '전체 조회', text: 'SELECT * FROM {table} LIMIT 100' },
  { label: '행 수', text: 'SELECT COUNT(*) AS cnt FROM {table}' },
  { label: '구조', text: 'DESCRIBE {table}' },
  { label: '인덱스', text: 'SHOW INDEX FROM {table}' },
  { label: 'DB 상태', text: 'SHOW TABLE STATUS' },
  { label: '프로세스', text: 'SHOW PROCESSLIST' },
  {
    label: 'DB 크기',
    text: "SELECT table_schema, ROUND(SUM(data_length+index_length)/1024/1024,2) AS 'MB' FROM information_schema.tables GROUP BY table_schema",
  },
];

/** A preset's text for the selected table (its name in backquotes when it needs them). */
export function presetText(preset: Preset, table: string | null): string {
  const name = table === null ? 'table_name' : /^[A-Za-z0-9_]+$/.test(table) ? table : sqlIdentifier(table);
  return preset.text.split('{table}').join(name);
}

export type ConsoleAnswer =
  { kind: 'text'; text: string } | { kind: 'error'; text: string } | { kind: 'grid'; columns: string[]; rows: (string | null)[][] };

/** What the core appends to output it cut at its cap (the run then misses its end marker). */
const TRUNCATED = '(output truncated)';

/**
 * What a run shows. Success is the client's exit status (the word "error" in
 * a result is data); the first batch row is the column names, and one column
 * of one row is a text, as are statements that print nothing.
 */
export function consoleAnswer(result: { ok: boolean; rows: (string | null)[][]; error: string }): ConsoleAnswer {
  if (!result.ok && result.error.includes(TRUNCATED))
    return { kind: 'error', text: '결과가 2MB를 넘어 잘렸습니다 — LIMIT으로 줄여 다시 실행하세요' };
  if (!result.ok) return { kind: 'error', text: result.error };
  const rows = result.rows.filter((row) => !(row.length === 1 && (row[0] ?? '').trim() === ''));
  if (rows.length === 0) return { kind: 'text', text: '(결과 없음)' };
  const [head, ...body] = rows;
  const columns = head.map((name) => name ?? 'NULL');
  if (columns.length > 1 || body.length > 1) return { kind: 'grid', columns, rows: body };
  return { kind: 'text', text: rows.map((row) => row.map((field) => field ?? 'NULL').join('\t')).join('\n') };
}

export interface QueryTable {
  database: string | null;
  table: string;
}

/**
 * The table a query reads: the first name after FROM (`db`.`t`, db.t, `t`
 * or t). Null when the query reads several tables (a join, a list, a
 * sub-query or a union), whose cells cannot be traced to one row.
 */
export function queryTable(query: string): QueryTable | null {
  const name = '(?:`((?:[^`]|``)+)`|([A-Za-z0-9_$]+))';
  const from = new RegExp(`\\bFROM\\s+${name}(?:\\s*\\.\\s*${name})?`, 'i').exec(query);
  if (!from) return null;
  const rest = query.slice(from.index + from[0].length);
  if (/\b(JOIN|UNION)\b/i.test(query) || /^\s*,/.test(rest) || /\(\s*SELECT\b/i.test(query)) return null;
  const first = (from[1] ?? from[2]).replace(/``/g, '`');
  const second = from[3] ?? from[4];
  return second === undefined ? { database: null, table: first } : { database: first, table: second.replace(/``/g, '`') };
}

export interface ConsoleEdit {
  database: string;
  table: string;
  column: string;
  value: string;
  /** The row's key: column names and their values as the result showed them. */
  key: { column: string; value: string }[];
}

/** The key's columns found among the result's, by name as the server compares them (ignoring case). */
export function resultKey(address: RowAddress, columns: readonly string[], row: readonly (string | null)[]): ConsoleEdit['key'] | string {
  if (address.kind === 'none') return address.reason;
  const key: ConsoleEdit['key'] = [];
  for (const name of address.columns) {
    const index = columns.findIndex((column) => column.toLowerCase() === name.toLowerCase());
    if (index < 0) return `결과에 키 열 ${address.columns.join(', ')}이(가) 모두 있어야 UPDATE를 만들 수 있습니다`;
    const value = row[index];
    if (value === null || value === undefined) return `키 열 ${name}의 값이 없습니다`;
    key.push({ column: name, value });
  }
  return key;
}

function where(edit: ConsoleEdit): string {
  return edit.key.map(({ column, value }) => `${sqlIdentifier(column)}=${sqlString(value)}`).join(' AND ');
}

/** The statement shown to the operator. */
export function updateText(edit: ConsoleEdit): string {
  return `UPDATE ${sqlIdentifier(edit.table)} SET ${sqlIdentifier(edit.column)}=${sqlString(edit.value)} WHERE ${where(edit)} LIMIT 1;`;
}

/** The same change as it runs: only when the key names exactly one row, printing how many it named. */
export function updateRun(edit: ConsoleEdit): string {
  const table = qualified(edit);
  return oneRowChange(
    table,
    where(edit),
    (only) => `UPDATE ${table} SET ${sqlIdentifier(edit.column)}=${sqlString(edit.value)} WHERE ${only};`,
  );
}

/** What a one-row change reports when its key named no row or several. */
export function matchedProblem(matched: number | null): string | null {
  if (matched === 1) return null;
  if (matched === null) return '변경 결과를 확인하지 못했습니다';
  if (matched === 0) return '키에 맞는 행이 없습니다 (그사이 바뀌었거나 지워졌습니다) — 아무것도 바꾸지 않았습니다';
  return `키에 맞는 행이 ${matched}개입니다 — 아무것도 바꾸지 않았습니다`;
}
