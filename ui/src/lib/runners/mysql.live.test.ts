// The MySQL runner against the real MariaDB of the test server: root's socket
// login, a password login whose password holds every character an option file
// or a shell could trip on, and what comes back of awkward values.
import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mysqlErrorCode, sqlString } from '../pure/mysqlText';
import { testhostEnv } from '../../../test-support/core';
import { startLiveCore, sudoServer, type LiveCore } from '../../../test-support/liveCore';

const host = testhostEnv();
const PASSWORD = `p#1\\x"y 'q' $HOME ${process.pid}`;
const ACCOUNT = 'kvt_kit_app';

describe.skipIf(host === null)('runMysql on the test server (needs KOVRANE_TESTHOST_ENV)', () => {
  let core: LiveCore;
  let mysql: typeof import('./mysql');
  const id = 'db';
  const socket = {};
  const withPassword = { db_use_socket: false, db_user: ACCOUNT, db_password: PASSWORD };

  beforeAll(async () => {
    core = await startLiveCore();
    mysql = await import('./mysql');
    await core.invoke('connect_server', { config: sudoServer(host!, id) });
    const made = await mysql.runMysql(
      id,
      socket,
      `DROP USER IF EXISTS ${sqlString(ACCOUNT)}@'localhost';\n` +
        `CREATE USER ${sqlString(ACCOUNT)}@'localhost' IDENTIFIED BY ${sqlString(PASSWORD)};\n` +
        `CREATE DATABASE IF NOT EXISTS \`kvt kit\`;\nGRANT ALL ON \`kvt kit\`.* TO ${sqlString(ACCOUNT)}@'localhost';`,
    );
    expect(made).toMatchObject({ ok: true });
  }, 60_000);

  afterAll(async () => {
    await mysql?.runMysql(id, socket, `DROP USER IF EXISTS ${sqlString(ACCOUNT)}@'localhost'; DROP DATABASE IF EXISTS \`kvt kit\`;`);
    await core?.stop();
  });

  it("logs in through the socket as the system's root, and only as root", async () => {
    expect(await mysql.runMysql(id, socket, 'SELECT CURRENT_USER()', { noColumnNames: true })).toMatchObject({
      ok: true,
      rows: [['root@localhost']],
    });
    const asLoginUser = await mysql.runMysql(id, socket, 'SELECT 1', { root: false });
    expect(asLoginUser.ok).toBe(false);
    expect(mysqlErrorCode(asLoginUser)).toBe(1698);
  });

  it('logs in with the password from the option file, which neither a command text nor a log shows', async () => {
    const result = await mysql.runMysql(id, withPassword, 'SELECT CURRENT_USER(), DATABASE()', { database: 'kvt kit' });
    expect(result).toMatchObject({
      ok: true,
      rows: [
        ['CURRENT_USER()', 'DATABASE()'],
        [`${ACCOUNT}@localhost`, 'kvt kit'],
      ],
    });
    const wrong = await mysql.runMysql(id, { ...withPassword, db_password: `${PASSWORD}x` }, 'SELECT 1');
    expect(wrong.ok).toBe(false);
    expect(mysqlErrorCode(wrong)).toBe(1045);
    for (const log of [host!.TESTHOST_COMMAND_LOG, host!.SSHD_SUDO_LOG]) {
      expect(readFileSync(log, 'utf8')).not.toContain(`$HOME ${process.pid}`);
    }
  });

  it('reads back tabs, line breaks, backslashes and NULL; XML tells NULL from the text "NULL"', async () => {
    const value = "a\tb\nc\\d 'e' `f` 한글";
    const sql = `SELECT ${sqlString(value)} AS v, NULL AS n, 'NULL' AS t, ${sqlString('<&>"')} AS x`;
    const batch = await mysql.runMysql(id, socket, sql, { noColumnNames: true });
    expect(batch).toMatchObject({ ok: true, rows: [[value, null, null, '<&>"']] });
    const xml = await mysql.runMysql(id, socket, sql, { xml: true });
    expect(xml).toMatchObject({ ok: true, columns: ['v', 'n', 't', 'x'], rows: [[value, null, 'NULL', '<&>"']] });
  });

  it('keeps a literal closed under NO_BACKSLASH_ESCAPES, and reports the ERROR line of a bad statement', async () => {
    const attack = "\\'; SELECT 'second statement";
    const result = await mysql.runMysql(id, socket, `SET SESSION sql_mode='NO_BACKSLASH_ESCAPES';\nSELECT ${sqlString(attack)} AS v;`, {
      noColumnNames: true,
    });
    // One row, the text itself (its backslash doubled, as that mode reads it): no second statement ran.
    expect(result).toMatchObject({ ok: true, rows: [["\\\\'; SELECT 'second statement"]] });

    const bad = await mysql.runMysql(id, socket, 'SELECT TABLE_SCHEMA FROM information_schema.nothing');
    expect(bad).toMatchObject({ ok: false, status: 1 });
    expect(bad.error).toBe("ERROR 1109 (42S02) at line 1: Unknown table 'nothing' in information_schema");
    expect(mysqlErrorCode(bad)).toBe(1109);
  });
});
