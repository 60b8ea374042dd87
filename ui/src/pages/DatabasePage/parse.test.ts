import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { parseBatch } from '../../lib/pure/mysqlText';
import {
  loginError,
  markedCount,
  parseAccountFacts,
  parseAccounts,
  parseDatabases,
  parsePage,
  parseStructure,
  parseTables,
  withoutSecrets,
} from './parse';
import { chooseAddress } from './schema';

// Captured from MariaDB 10.11 on the test server with the page's own statements.
const fixture = (name: string) => parseBatch(readFileSync(new URL(`./fixtures/${name}.txt`, import.meta.url), 'utf8'));

describe('the lists', () => {
  it('reads databases (empty ones too) and tables, views marked', () => {
    expect(parseDatabases(fixture('databases'))).toEqual([
      { name: 'kvt_fixture', tables: 3, size: '0.06 MB' },
      { name: 'kvx', tables: 1, size: '0.03 MB' },
    ]);
    expect(parseTables(fixture('tables'))).toEqual([
      { name: 'lines_', rows: '4', size: '0.05 MB', engine: 'InnoDB', view: false },
      { name: 'nokey', rows: '0', size: '0.02 MB', engine: 'InnoDB', view: false },
      { name: 'v', rows: '0', size: '0.00 MB', engine: '', view: true },
    ]);
  });

  it('decodes names whatever they hold, and drops rows that are not hex', () => {
    const name = "we\"ird\t`t`\nNULL 'x'";
    const hex = Buffer.from(name).toString('hex');
    expect(
      parseDatabases([
        [hex, '0', '0.00'],
        ['zz', '1', '1'],
        [null, '1', '1'],
      ]),
    ).toEqual([{ name, tables: 0, size: '0.00 MB' }]);
    expect(parseAccounts([[Buffer.from('a b').toString('hex'), Buffer.from('%').toString('hex')]])).toEqual([{ user: 'a b', host: '%' }]);
  });
});

describe('a table', () => {
  const structure = parseStructure(fixture('structure'));
  const address = chooseAddress(structure.columns, structure.keys, false);

  it('reads columns with their kinds, and the keys in index order', () => {
    expect(structure.columns.map(({ name, kind, nullable, generated, long }) => [name, kind, nullable, generated, long])).toEqual([
      ['order_id', 'text', false, false, false],
      ['line_no', 'text', false, false, false],
      ['note', 'text', true, false, true],
      ['price', 'text', true, false, false],
      ['made', 'text', true, false, false],
      ['raw', 'binary', true, false, true],
      ['flags', 'bit', true, false, false],
      ['doubled', 'text', true, true, false],
      ['big', 'text', true, false, true],
    ]);
    expect(structure.keys).toEqual([
      { name: 'by_note', unique: true, columns: ['note'] },
      { name: 'PRIMARY', unique: true, columns: ['order_id', 'line_no'] },
    ]);
    expect(address).toEqual({ kind: 'primary', index: 'PRIMARY', columns: ['order_id', 'line_no'] });
  });

  it('reads a page exactly: tab, line feed, CR and backslash kept, NULL apart from the text "NULL", bytes as hex, long values cut', () => {
    const page = parsePage(fixture('page'), structure.columns);
    expect(page.count).toBe(4);
    expect(page.rows.map((row) => row.values.slice(0, 3))).toEqual([
      ['7', '1', 'a\tb\nc\\d\r'],
      ['7', '2', null],
      ['7', '3', 'NULL'],
      ['8', '1', "한글 'q'"],
    ]);
    const [first, second, third] = page.rows;
    expect(first.values.slice(3, 8)).toEqual(['1.50', '2025-01-31 09:05:00', '00FF10', '101', '14']);
    expect(first.values[8]).toBe('x'.repeat(200));
    expect([...first.cut]).toEqual([8]);
    expect(second.values[8]).toBe('short');
    expect(second.cut.size).toBe(0);
    expect(third.values[5]).toBe('');
  });
});

describe('answers of changes and accounts', () => {
  it('finds the count after its marker', () => {
    expect(markedCount([['::MATCHED::'], ['1']], 'MATCHED')).toBe(1);
    expect(markedCount([['::MATCHED::'], ['0']], 'MATCHED')).toBe(0);
    expect(markedCount([['::INSERTED::']], 'INSERTED')).toBeNull();
  });

  it('never shows a hash of SHOW CREATE USER or SHOW GRANTS', () => {
    const facts = parseAccountFacts([
      ['::CREATE::'],
      [
        "CREATE USER `kvs`@`localhost` IDENTIFIED VIA mysql_native_password USING '*667F407DE7C6AD07358FA38DAED7828A72014B4E' OR unix_socket",
      ],
      ['::GRANTS::'],
      ["GRANT USAGE ON *.* TO `kvp`@`%` IDENTIFIED BY PASSWORD '*B69027D44F6E5EDC07F1AEAD1477967B16F28227'"],
      ['GRANT SELECT ON `kvx`.* TO `kvp`@`%`'],
    ]);
    expect(facts.create).toContain('OR unix_socket');
    expect(facts.grants).toEqual(["GRANT USAGE ON *.* TO `kvp`@`%` IDENTIFIED BY PASSWORD '…'", 'GRANT SELECT ON `kvx`.* TO `kvp`@`%`']);
    expect(withoutSecrets("IDENTIFIED WITH caching_sha2_password AS '$A$005$x''y'")).toBe("IDENTIFIED WITH caching_sha2_password AS '…'");
  });

  it('says a refused password in Korean and otherwise the last line', () => {
    expect(loginError("ERROR 1045 (28000): Access denied for user 'kvt_app'@'localhost' (using password: YES)")).toBe(
      '접속 거부 — 사용자명/비밀번호를 확인하세요',
    );
    expect(loginError("something\nERROR 2002 (HY000): Can't connect to local server")).toBe(
      "ERROR 2002 (HY000): Can't connect to local server",
    );
    expect(loginError('')).toBe('연결 실패');
  });
});
