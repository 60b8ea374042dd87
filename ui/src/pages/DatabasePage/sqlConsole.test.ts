import { describe, expect, it } from 'vitest';
import { consoleAnswer, matchedProblem, presetText, PRESETS, queryTable, resultKey, updateRun, updateText } from './sqlConsole';

describe('queryTable', () => {
  it.each([
    ['SELECT * FROM orders LIMIT 100', { database: null, table: 'orders' }],
    ['select id from `order ``lines`` x` where a = 1', { database: null, table: 'order `lines` x' }],
    ['SELECT * FROM shop.orders', { database: 'shop', table: 'orders' }],
    ['SELECT * FROM `shop` . `orders`', { database: 'shop', table: 'orders' }],
    ['SELECT * FROM a JOIN b ON a.id = b.id', null],
    ['SELECT * FROM a, b', null],
    ['SELECT * FROM a WHERE id IN (SELECT id FROM b)', null],
    ['SELECT 1 UNION SELECT 2 FROM b', null],
    ['SHOW PROCESSLIST', null],
  ])('%s', (query, expected) => {
    expect(queryTable(query)).toEqual(expected);
  });
});

describe('consoleAnswer', () => {
  it('judges by the exit status: the word "error" in a result is data', () => {
    expect(consoleAnswer({ ok: true, rows: [['message'], ['an error in the log']], error: '' })).toEqual({
      kind: 'text',
      text: 'message\nan error in the log',
    });
    expect(
      consoleAnswer({
        ok: true,
        rows: [
          ['a', 'b'],
          ['error', null],
        ],
        error: '',
      }),
    ).toEqual({ kind: 'grid', columns: ['a', 'b'], rows: [['error', null]] });
    expect(consoleAnswer({ ok: false, rows: [], error: "ERROR 1146 (42S02) at line 1: Table 'x.y' doesn't exist" })).toEqual({
      kind: 'error',
      text: "ERROR 1146 (42S02) at line 1: Table 'x.y' doesn't exist",
    });
    expect(consoleAnswer({ ok: true, rows: [], error: '' })).toEqual({ kind: 'text', text: '(결과 없음)' });
  });

  it('says when the output was cut at its cap', () => {
    const cut = consoleAnswer({ ok: false, rows: [], error: '명령이 끝을 알리지 않았습니다\n... (output truncated) ...' });
    expect(cut).toMatchObject({ kind: 'error', text: expect.stringContaining('LIMIT') });
  });
});

describe('the UPDATE from a result cell', () => {
  const edit = {
    database: 'shop',
    table: 'order_lines',
    column: 'item',
    value: "it's \\ new",
    key: [
      { column: 'order_id', value: '8' },
      { column: 'line_no', value: '1' },
    ],
  };

  it('names the row by its whole key with literals safe in every mode', () => {
    expect(updateText(edit)).toBe("UPDATE `order_lines` SET `item`='it''s \\\\ new' WHERE `order_id`='8' AND `line_no`='1' LIMIT 1;");
    expect(updateRun(edit)).toContain(
      "UPDATE `shop`.`order_lines` SET `item`='it''s \\\\ new' WHERE `order_id`='8' AND `line_no`='1' AND @kovrane_matched = 1;",
    );
  });

  it('needs every key column in the result', () => {
    const address = { kind: 'primary' as const, index: 'PRIMARY', columns: ['order_id', 'line_no'] };
    expect(resultKey(address, ['ORDER_ID', 'line_no', 'item'], ['8', '1', 'x'])).toEqual(
      edit.key.map((k, i) => ({ ...k, value: ['8', '1'][i] })),
    );
    expect(resultKey(address, ['order_id', 'item'], ['8', 'x'])).toContain('모두 있어야');
    expect(resultKey({ kind: 'none', reason: 'no key' }, ['a'], ['1'])).toBe('no key');
  });

  it('reports a key that named no row or several', () => {
    expect(matchedProblem(1)).toBeNull();
    expect(matchedProblem(0)).toContain('행이 없습니다');
    expect(matchedProblem(2)).toContain('2개');
    expect(matchedProblem(null)).toContain('확인하지 못했습니다');
  });
});

it('fills the presets with the selected table', () => {
  expect(presetText(PRESETS[0], null)).toBe('SELECT * FROM table_name LIMIT 100');
  expect(presetText(PRESETS[0], 'orders')).toBe('SELECT * FROM orders LIMIT 100');
  expect(presetText(PRESETS[2], 'my table')).toBe('DESCRIBE `my table`');
});
