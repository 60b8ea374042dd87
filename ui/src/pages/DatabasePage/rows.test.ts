// Which key addresses a row, which cells may be edited, and how drafts behave.
import { describe, expect, it } from 'vitest';
import { cellLock, rowIdOf, rowKey, shownValue, withDraft, withoutSaved } from './edits';
import type { GridRow } from './parse';
import { chooseAddress, type ColumnInfo, type KeyIndex } from './schema';
import { deleteRowSql, insertRowSql, updateRowSql } from './sql';

const column = (name: string, extra: Partial<ColumnInfo> = {}): ColumnInfo => ({
  name,
  type: 'varchar(20)',
  kind: 'text',
  nullable: false,
  key: '',
  extra: '',
  generated: false,
  long: true,
  ...extra,
});
const key = (name: string, columns: string[]): KeyIndex => ({ name, unique: true, columns });
const row = (values: (string | null)[], cut: number[] = []): GridRow => ({ values, cut: new Set(cut), unreadable: new Set() });

describe('chooseAddress', () => {
  const a = column('a');
  const b = column('b');
  const maybe = column('m', { nullable: true });
  const bits = column('f', { kind: 'bit' });
  it.each([
    ['the whole primary key', [a, b], [key('PRIMARY', ['a', 'b'])], { kind: 'primary', columns: ['a', 'b'] }],
    ['a unique key over NOT NULL columns', [a, maybe], [key('u_m', ['m']), key('u_a', ['a'])], { kind: 'unique', columns: ['a'] }],
    ['nothing when the only unique key may be NULL', [a, maybe], [key('u_m', ['m'])], { kind: 'none' }],
    ['nothing without keys', [a, b], [], { kind: 'none' }],
    ['nothing through a key that cannot be compared exactly', [bits], [key('PRIMARY', ['f'])], { kind: 'none' }],
  ])('%s', (_name, columns, keys, expected) => {
    expect(chooseAddress(columns, keys, false)).toMatchObject(expected);
  });

  it('shows a view read-only', () => {
    expect(chooseAddress([a], [key('PRIMARY', ['a'])], true)).toMatchObject({ kind: 'none', reason: expect.stringContaining('VIEW') });
  });
});

describe('cells and drafts', () => {
  const columns = [
    column('id'),
    column('note', { nullable: true }),
    column('raw', { kind: 'binary' }),
    column('twice', { generated: true }),
  ];
  const address = chooseAddress(columns, [key('PRIMARY', ['id'])], false);
  const loaded = row(['7', null, '00FF', '14']);

  it('locks what cannot be written back exactly, saying why', () => {
    expect(cellLock(columns[1], loaded, 1, address)).toBeNull();
    expect(cellLock(columns[2], loaded, 2, address)).toContain('이진');
    expect(cellLock(columns[3], loaded, 3, address)).toContain('GENERATED');
    expect(cellLock(columns[1], row(['7', 'x'], [1]), 1, address)).toContain('너무 길어');
    expect(cellLock(columns[1], row(['7', 'a\r\nb']), 1, address)).toContain('CR');
    expect(cellLock(columns[1], loaded, 1, { kind: 'none', reason: 'no key' })).toBe('no key');
    // A new row has no key yet: its cells are free.
    expect(cellLock(columns[1], null, 1, { kind: 'none', reason: 'no key' })).toBeNull();
  });

  it('keeps NULL confirmed unchanged as no change, and tells NULL from the empty text', () => {
    const id = rowIdOf(rowKey(columns, address, loaded)!);
    expect(withDraft(new Map(), id, null, 1, null).size).toBe(0);
    const drafts = withDraft(new Map(), id, null, 1, '');
    expect(shownValue(drafts.get(id), loaded, 1)).toBe('');
    expect(withDraft(drafts, id, null, 1, null).size).toBe(0);
  });

  it('drops only the saved cells of a row, keeping one edited again meanwhile', () => {
    const saved = new Map<number, string | null>([[1, 'first']]);
    expect(withoutSaved(new Map([['r', saved]]), 'r', saved).size).toBe(0);
    const newer = new Map([['r', new Map<number, string | null>([[1, 'second']])]]);
    expect(withoutSaved(newer, 'r', saved).get('r')?.get(1)).toBe('second');
  });
});

describe('one-row changes', () => {
  const columns = [column('order_id'), column('line_no'), column('note', { nullable: true }), column('raw', { kind: 'binary' })];
  const ref = { database: 'shop', table: 'lines`x' };
  const whole = [
    { column: columns[0], value: '7' },
    { column: columns[1], value: '3' },
  ];

  it('writes values as hex literals and runs only when the whole key names exactly one row', () => {
    const sql = updateRowSql(ref, whole, [
      { column: columns[2], value: "it's\n\\" },
      { column: columns[3], value: '00ff' },
    ]);
    expect(sql).toContain(
      "SELECT COUNT(*) INTO @kovrane_matched FROM `shop`.`lines``x` WHERE `order_id` = _utf8mb4 X'37' AND `line_no` = _utf8mb4 X'33' FOR UPDATE;",
    );
    expect(sql).toContain(
      "UPDATE `shop`.`lines``x` SET `note` = _utf8mb4 X'697427730A5C', `raw` = X'00FF' WHERE `order_id` = _utf8mb4 X'37' AND `line_no` = _utf8mb4 X'33' AND @kovrane_matched = 1;",
    );
    expect(sql.split('\n')[0]).toContain('NO_BACKSLASH_ESCAPES');
    expect(updateRowSql(ref, whole, [{ column: columns[2], value: null }])).toContain('SET `note` = NULL WHERE');
    expect(deleteRowSql(ref, whole)).toContain(
      "DELETE FROM `shop`.`lines``x` WHERE `order_id` = _utf8mb4 X'37' AND `line_no` = _utf8mb4 X'33' AND @kovrane_matched = 1;",
    );
  });

  it('refuses a binary value that is not hex instead of writing it into the statement', () => {
    expect(() => updateRowSql(ref, whole, [{ column: columns[3], value: "00'); DROP TABLE t; --" }])).toThrow(/16진수가 아닙니다/);
  });

  it('inserts the typed cells only; the others take their defaults', () => {
    expect(
      insertRowSql(ref, [
        { column: columns[0], value: '9' },
        { column: columns[2], value: '' },
      ]),
    ).toContain("INSERT INTO `shop`.`lines``x` (`order_id`, `note`) VALUES (_utf8mb4 X'39', '');");
    expect(insertRowSql(ref, [])).toContain('INSERT INTO `shop`.`lines``x` () VALUES ();');
  });
});
