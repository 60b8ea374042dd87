import { describe, expect, it } from 'vitest';
import {
  mysqlCommand,
  mysqlErrorCode,
  optionFile,
  parseBatch,
  parseMysqlOutput,
  parseXml,
  sqlIdentifier,
  sqlString,
  unescapeBatchField,
} from './mysqlText';

describe('quoting for statements', () => {
  it.each([
    ['wp', '`wp`'],
    ['a`b', '`a``b`'],
    ['``', '``````'],
    ["x'; DROP DATABASE y; --", "`x'; DROP DATABASE y; --`"],
  ])('identifier %j', (name, quoted) => expect(sqlIdentifier(name)).toBe(quoted));

  it.each([
    ['plain', "'plain'"],
    ["it's", "'it''s'"],
    // Under NO_BACKSLASH_ESCAPES a backslash-quote would end the string after the backslash.
    ["\\'; DROP TABLE t; -- ", "'\\\\''; DROP TABLE t; -- '"],
    ['C:\\dir', "'C:\\\\dir'"],
  ])('string %j', (value, quoted) => expect(sqlString(value)).toBe(quoted));
});

describe('option file', () => {
  it('is absent for a socket login, which is the default', () => {
    expect(optionFile({})).toBeNull();
    expect(optionFile({ db_use_socket: true, db_user: 'x', db_password: 'y' })).toBeNull();
  });

  it('quotes user and password with \\\\ and \\" (unquoted, "#" would start a comment)', () => {
    expect(optionFile({ db_use_socket: false, db_user: 'app', db_password: 'p#1\\x"y $\' z' })).toBe(
      '[client]\nuser="app"\npassword="p#1\\\\x\\"y $\' z"\n',
    );
    expect(optionFile({ db_use_socket: false, db_user: '', db_password: '' })).toBe('[client]\nuser="root"\n');
  });

  it('refuses a line break, which would end the option', () => {
    expect(() => optionFile({ db_use_socket: false, db_password: 'a\nhost=evil' })).toThrow(/줄바꿈/);
  });
});

describe('mysqlCommand', () => {
  it('names the option file first, reads the statement from its file and quotes the database', () => {
    const command = mysqlCommand(true, { database: "my'db", noColumnNames: true });
    expect(command).toContain(`mysql --defaults-extra-file="$KOVRANE_MYCNF" -B -N '--database=my'\\''db' <"$KOVRANE_SQL" 2>"$e"`);
    expect(mysqlCommand(false, { xml: true })).toContain('mysql -X <"$KOVRANE_SQL" 2>"$e"');
  });
});

describe('batch output', () => {
  it.each([
    ['a\\nb', 'a\nb'],
    ['a\\tb', 'a\tb'],
    ['C:\\\\new', 'C:\\new'],
    ['\\0', '\0'],
    ['\\\\n', '\\n'],
    ['plain', 'plain'],
  ])('un-escapes %j', (field, text) => expect(unescapeBatchField(field)).toBe(text));

  it('splits rows at tabs and reads NULL as null', () => {
    expect(parseBatch('id\tname\n1\tNULL\n2\ta\\tb\n')).toEqual([
      ['id', 'name'],
      ['1', null],
      ['2', 'a\tb'],
    ]);
  });
});

// The shape of `mysql -X` output of MariaDB 10.11.
const XML = `<?xml version="1.0"?>

<resultset statement="SELECT 1 AS a, NULL AS b, 'NULL' AS c
" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <row>
	<field name="a">1</field>
	<field name="b" xsi:nil="true" />
	<field name="c">NULL</field>
  </row>
  <row>
	<field name="a">x&lt;y &amp; &quot;z&quot;
second line</field>
	<field name="b"></field>
	<field name="c">&#9;</field>
  </row>
</resultset>
`;

describe('XML output', () => {
  it('tells NULL from the text "NULL" and un-escapes entities', () => {
    expect(parseXml(XML)).toEqual({
      columns: ['a', 'b', 'c'],
      rows: [
        ['1', null, 'NULL'],
        ['x<y & "z"\nsecond line', '', '\t'],
      ],
    });
  });
});

describe('parseMysqlOutput', () => {
  it('reads rows, status and a stray profile line before the rows', () => {
    const output = 'Last login: Mon\n::ROWS::\nDatabase\ninformation_schema\nwp\n::ERRORS::\n::END::\nKOVRANE_RC=0\n';
    expect(parseMysqlOutput(output)).toEqual({
      ok: true,
      rows: [['Database'], ['information_schema'], ['wp']],
      columns: [],
      errors: [],
      status: 0,
      error: '',
    });
  });

  it('reports the ERROR line and its number', () => {
    const output = "::ROWS::\n::ERRORS::\nERROR 1054 (42S22) at line 1: Unknown column 'TABLE_SCHEMA' in 'FROM'\n::END::\nKOVRANE_RC=1\n";
    const result = parseMysqlOutput(output);
    expect(result).toMatchObject({ ok: false, status: 1, error: "ERROR 1054 (42S22) at line 1: Unknown column 'TABLE_SCHEMA' in 'FROM'" });
    expect(mysqlErrorCode(result)).toBe(1054);
  });

  it('leaves out the statement the client echoes before an error (it may hold a password)', () => {
    const output =
      "::ROWS::\n::ERRORS::\n--------------\nCREATE USER 'a'@'localhost' IDENTIFIED BY 'secret'\n--------------\n\n" +
      "ERROR 1396 (HY000) at line 1: Operation CREATE USER failed for 'a'@'localhost'\n::END::\nKOVRANE_RC=1\n";
    const result = parseMysqlOutput(output);
    expect(result.errors).toEqual(["ERROR 1396 (HY000) at line 1: Operation CREATE USER failed for 'a'@'localhost'"]);
    expect(result.error).not.toContain('secret');
  });

  it('keeps a value that looks like a marker as data', () => {
    const output = '::ROWS::\n::ERRORS::\n::END::\nKOVRANE_RC=7\n::ERRORS::\n::END::\nKOVRANE_RC=0\n';
    expect(parseMysqlOutput(output)).toMatchObject({ ok: true, status: 0, rows: [['::ERRORS::'], ['::END::'], ['KOVRANE_RC=7']] });
  });

  it('is a failure when the run was cut before its end', () => {
    const result = parseMysqlOutput('::ROWS::\n1\n2\n[timeout]');
    expect(result).toMatchObject({ ok: false, status: null });
    expect(result.error).toContain('명령이 끝을 알리지 않았습니다');
  });
});
