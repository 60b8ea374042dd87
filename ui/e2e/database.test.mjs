// The Databases page against the test server's MariaDB (a booted Debian 12,
// tests/testhost), logged in through root's socket and then with a password
// holding ", \, ', #, $ and a blank: databases with their accounts, the grid
// of a table with a composite primary key (multi-line, tab, backslash, the
// text "NULL" and real NULL cells edited and read back byte for byte; rows
// added and deleted by their whole key), a table without a key shown
// read-only, injection strings stored and read back as data, the console
// (an error, the word "error" as data, the UPDATE from an edited cell),
// accounts with their guards, a dump downloaded and restored from the
// upload. The command recorder and sudo's log must never show a password.
// Databases and accounts made here are named kvt_* and removed at the end.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import {
  answerDialogs,
  connect,
  needsTesthost,
  onTesthost,
  openPage,
  shot,
  testhost,
  testhostServer,
  uiForTests,
  waitForStoredText,
  waitUntil,
} from './support.mjs';

const ui = uiForTests();
const PASSWORD = `kv "q" \\x 'y' #1 $HOME z`;
const RO_PASSWORD = `ro'pw "2" \\ $x #`;
const RO_NEW_PASSWORD = `new "ro" \\pw 'x' #9 $PATH`;
const SOCKET_PASSWORD = `sock 'pw' "3" \\ #`;
const SECRETS = [PASSWORD, RO_PASSWORD, RO_NEW_PASSWORD, SOCKET_PASSWORD];
const DATABASES = ['kvt_shop', 'kvt_shop2', 'kvt_gone', 'kvt_empty'];
const ACCOUNTS = ['kvt_app', 'kvt_ro', 'kvt_sock', 'kvt_sockonly'];
const INJECTION = 'x\'); DROP TABLE order_lines; -- \\\' `t` "q" \\\\';
const local = mkdtempSync(path.join(os.tmpdir(), 'kovrane-db-e2e-'));

/** Runs SQL as the test server's root (the text travels as Base64, so nothing needs quoting); its batch output. */
function hostSql(sql) {
  return onTesthost(`printf %s ${Buffer.from(sql).toString('base64')} | base64 -d | mysql -N -B`);
}

/** Logs in on the test server as `user` with `password` (from an option file); CURRENT_USER() or the error. */
function loginAs(user, password) {
  const quoted = (value) => `"${value.replace(/\\/g, '\\\\').replace(/"/g, '\\"')}"`;
  const cnf = Buffer.from(`[client]\nuser=${quoted(user)}\npassword=${quoted(password)}\n`).toString('base64');
  return onTesthost(
    `f=$(mktemp); printf %s ${cnf} | base64 -d >"$f"; mysql --defaults-extra-file="$f" -N -e 'SELECT CURRENT_USER()' 2>&1; rm -f "$f"`,
  ).trim();
}

function cleanUp() {
  hostSql(
    [
      ...DATABASES.map((name) => `DROP DATABASE IF EXISTS \`${name}\`;`),
      ...ACCOUNTS.flatMap((user) => [`DROP USER IF EXISTS '${user}'@'localhost';`, `DROP USER IF EXISTS '${user}'@'%';`]),
    ].join('\n'),
  );
  onTesthost('rm -f /tmp/kvt_shop_*.sql; true');
}

after(() => {
  if (testhost) cleanUp();
  rmSync(local, { recursive: true, force: true });
});

/**
 * Answers the page's dialogs: confirmations with OK, prompts from the queue
 * (a typed database name, a save path), message boxes recorded.
 */
function dialogs(page) {
  const prompts = [];
  const seen = answerDialogs(page, (_message, type) => (type === 'prompt' ? prompts.shift() : true));
  return { seen, prompts };
}

async function messageWith(box, expected) {
  const all = await waitUntil(
    () => box.seen.filter((entry) => entry.type === 'alert').map((entry) => entry.message),
    (messages) => messages.some((message) => message.includes(expected)),
    `the message "${expected}"`,
    600,
  );
  return all.find((message) => message.includes(expected));
}

const entry = (page, name) => page.locator(`[data-testid="db-entry"][data-name=${JSON.stringify(name)}]`);
const tableEntry = (page, name) => page.locator(`[data-testid="db-table-entry"][data-name=${JSON.stringify(name)}]`);
const cell = (row, column) => row.locator(`[data-testid="db-cell"][data-column="${column}"]`);
const hex = (text) => Buffer.from(text, 'utf8').toString('hex').toUpperCase();

/** Opens a table's grid and waits for its header. */
async function openTable(page, name) {
  await page.getByTestId('db-tab-tables').click();
  await tableEntry(page, name).click();
  await page.getByTestId('db-grid-head').getByText(name, { exact: true }).waitFor();
}

/** Types a value into a cell's editor and confirms it (line breaks kept). */
async function editCell(page, target, value) {
  await target.dblclick();
  const input = page.getByTestId('db-cell-input');
  await input.waitFor();
  await input.fill(value);
  await input.press('Enter');
  await page.getByTestId('db-cell-editor').waitFor({ state: 'detached' });
}

/** Saves a row and waits until the grid drew it again without a draft. */
async function saveRow(page, row) {
  await row.getByTestId('db-row-save').click();
  await page.locator('tr.db-row-changed').first().waitFor({ state: 'detached', timeout: 30_000 });
}

/** A page on the test server with the Databases page open; closed after `body`, also when it fails. */
async function onDatabasePage(body) {
  const page = await ui().newPage({ servers: [testhostServer('th')] });
  const box = dialogs(page);
  try {
    await connect(page, 'th');
    await openPage(page, 'database');
    await page.getByTestId('database-page').waitFor();
    await body(page, box);
  } catch (error) {
    await shot(page, 'database-failure');
    throw new Error(`${error.message}\nmessages: ${JSON.stringify(box.seen)}`, { cause: error });
  } finally {
    await page.close();
  }
}

const noteHex = (order, line) =>
  hostSql(`SELECT IFNULL(HEX(note), 'NULL') FROM kvt_shop.order_lines WHERE order_id=${order} AND line_no=${line}`).trim();

test(
  'socket login: databases and their accounts, the grid by its whole key, the console, accounts and their guards',
  needsTesthost(600_000),
  async () => {
    cleanUp();
    hostSql(
      [
        "CREATE USER 'kvt_sock'@'localhost' IDENTIFIED VIA mysql_native_password USING PASSWORD('old') OR unix_socket;",
        "CREATE USER 'kvt_sockonly'@'localhost' IDENTIFIED VIA unix_socket;",
        'CREATE DATABASE kvt_gone;',
        'CREATE TABLE kvt_gone.many (id INT PRIMARY KEY); INSERT INTO kvt_gone.many SELECT seq FROM kvt_gone.seq_1_to_120;',
      ].join('\n'),
    );
    await onDatabasePage(async (page, box) => {
      await page.getByTestId('db-running').waitFor();
      assert.match(await page.getByTestId('db-login-bar').innerText(), /sudo \(unix_socket\)[\s\S]*연결됨/);

      // A new database with its account, listed at once though it has no table yet.
      await page.getByTestId('db-create-open').click();
      await page.getByTestId('db-create-name').fill('kvt_shop');
      await page.getByTestId('db-create-user').fill('kvt_app');
      await page.getByTestId('db-create-password').fill(PASSWORD);
      await page.getByTestId('db-create-submit').click();
      await entry(page, 'kvt_shop').getByText('0개 · 0.00 MB').waitFor();
      assert.match(hostSql("SHOW GRANTS FOR 'kvt_app'@'localhost'"), /GRANT ALL PRIVILEGES ON `kvt_shop`\.\* TO `kvt_app`@`localhost`/);
      // An account that exists is reported, its password kept, and nothing is made.
      await page.getByTestId('db-create-open').click();
      await page.getByTestId('db-create-name').fill('kvt_shop2');
      await page.getByTestId('db-create-user').fill('kvt_app');
      await page.getByTestId('db-create-password').fill('other password');
      await page.getByTestId('db-create-submit').click();
      await messageWith(box, "생성 실패: 사용자 'kvt_app'@'localhost' 이미 존재 — 비밀번호는 바뀌지 않았습니다");
      assert.equal(hostSql("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='kvt_shop2'").trim(), '0');
      // A name outside the pattern never reaches the server.
      await page.getByTestId('db-create-name').fill('bad name');
      await page.getByTestId('db-create-submit').click();
      await messageWith(box, 'DB명은 영문, 숫자, 하이픈, 언더스코어만 가능합니다');

      // Tables made through the console; a statement that prints nothing says so.
      await entry(page, 'kvt_shop').click();
      await page.getByTestId('db-tab-query').click();
      await page
        .getByTestId('db-sql-editor')
        .fill(
          [
            'CREATE TABLE order_lines (order_id INT NOT NULL, line_no INT NOT NULL, item VARCHAR(200), note TEXT NULL, PRIMARY KEY (order_id, line_no));',
            "INSERT INTO order_lines VALUES (7,1,'a','one'),(7,2,'b',NULL),(7,3,'c','NULL'),(8,1,'d','x');",
            'CREATE TABLE nokey (a INT, b TEXT);',
            "INSERT INTO nokey VALUES (1,'same'),(1,'same');",
            'CREATE TABLE `we"ird ``t`` na\'me` (id INT PRIMARY KEY, v TEXT);',
            "INSERT INTO `we\"ird ``t`` na'me` VALUES (1, 'w');",
          ].join('\n'),
        );
      await page.getByTestId('db-sql-run').click();
      await page.getByTestId('db-sql-text').getByText('(결과 없음)').waitFor();

      // The grid: rows by their whole primary key; NULL and the text "NULL" told apart.
      await page.getByTestId('db-refresh').click();
      await entry(page, 'kvt_shop').getByText(/^3개/).waitFor();
      await openTable(page, 'order_lines');
      assert.equal(await page.getByTestId('db-key').innerText(), '기본 키 (order_id, line_no)');
      assert.equal(await page.getByTestId('db-row-count').innerText(), '4행');
      const line = (order, lineNo) =>
        page
          .getByTestId('db-row')
          .filter({
            has: page.locator(`[data-column="order_id"]`).getByText(String(order), { exact: true }),
          })
          .filter({ has: page.locator(`[data-column="line_no"]`).getByText(String(lineNo), { exact: true }) });
      assert.equal(await cell(line(7, 2), 'note').locator('.db-null').count(), 1);
      assert.equal(await cell(line(7, 3), 'note').locator('.db-null').count(), 0);
      assert.equal(await cell(line(7, 3), 'note').innerText(), 'NULL');

      // A multi-line value with a tab and backslashes, written and read back exactly.
      const multi = 'line one\nline\ttwo \\ back\\n slash';
      await editCell(page, cell(line(7, 1), 'note'), multi);
      await saveRow(page, line(7, 1));
      assert.equal(noteHex(7, 1), hex(multi));
      await cell(line(7, 1), 'note').dblclick();
      assert.equal(await page.getByTestId('db-cell-input').inputValue(), multi);
      await page.getByTestId('db-cell-input').press('Escape');

      // A NULL cell opened and confirmed unchanged stays NULL (no draft); then filled; then made NULL.
      await cell(line(7, 2), 'note').dblclick();
      assert.equal(await page.getByTestId('db-cell-null').isChecked(), true);
      await page.getByTestId('db-cell-input').press('Enter');
      assert.equal(await page.getByTestId('db-row-save').count(), 0);
      await editCell(page, cell(line(7, 2), 'note'), 'filled');
      await saveRow(page, line(7, 2));
      assert.equal(noteHex(7, 2), hex('filled'));
      await cell(line(8, 1), 'note').dblclick();
      await page.getByTestId('db-cell-null').check();
      await page.getByTestId('db-cell-input').press('Enter');
      await saveRow(page, line(8, 1));
      assert.equal(noteHex(8, 1), 'NULL');

      // Only the changed cell is written: the text "NULL" beside it stays text; an injection string is data.
      await editCell(page, cell(line(7, 3), 'item'), INJECTION);
      await saveRow(page, line(7, 3));
      assert.equal(noteHex(7, 3), hex('NULL'));
      assert.equal(hostSql('SELECT HEX(item) FROM kvt_shop.order_lines WHERE order_id=7 AND line_no=3').trim(), hex(INJECTION));
      assert.equal(hostSql("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='kvt_shop'").trim(), '3');

      // A row added from the cells typed (the others take their defaults), and one deleted by its whole key.
      await page.getByTestId('db-add-row').click();
      const fresh = page.getByTestId('db-new-row');
      await editCell(page, fresh.getByTestId('db-new-cell').nth(0), '9');
      await editCell(page, fresh.getByTestId('db-new-cell').nth(1), '1');
      await editCell(page, fresh.getByTestId('db-new-cell').nth(3), '새 행\n둘째 줄');
      await fresh.getByTestId('db-new-save').click();
      await fresh.waitFor({ state: 'detached' });
      await line(9, 1).waitFor();
      assert.equal(
        hostSql('SELECT IFNULL(item, "NULL"), HEX(note) FROM kvt_shop.order_lines WHERE order_id=9').trim(),
        `NULL\t${hex('새 행\n둘째 줄')}`,
      );
      await line(7, 2).getByTestId('db-row-delete').click();
      await line(7, 2).waitFor({ state: 'detached' });
      assert.ok(
        box.seen.some((entry) => entry.type === 'confirm' && entry.message === '이 행을 삭제하시겠습니까? (order_id=7, line_no=2)'),
      );
      assert.equal(hostSql('SELECT GROUP_CONCAT(line_no ORDER BY line_no) FROM kvt_shop.order_lines WHERE order_id=7').trim(), '1,3');
      await shot(page, 'database-grid');

      // A table without a key is shown read-only with the reason: no editor, no delete.
      await openTable(page, 'nokey');
      await page.getByTestId('db-readonly').getByText('읽기 전용', { exact: false }).waitFor();
      assert.equal(await page.getByTestId('db-row-delete').count(), 0);
      assert.equal(await page.getByTestId('db-add-row').isDisabled(), true);
      await page.getByTestId('db-cell').first().dblclick();
      assert.equal(await page.getByTestId('db-cell-editor').count(), 0);

      // A table whose name holds quotes and backquotes is browsed and edited like any other.
      await openTable(page, 'we"ird `t` na\'me');
      await editCell(page, page.getByTestId('db-cell').nth(1), 'edited');
      await saveRow(page, page.getByTestId('db-row').first());
      assert.equal(hostSql('SELECT v FROM kvt_shop.`we"ird ``t`` na\'me`').trim(), 'edited');

      // The console: an error, the word "error" as data, and the UPDATE from an edited cell by the whole key.
      await page.getByTestId('db-tab-query').click();
      await page.getByTestId('db-sql-editor').fill('SELECT * FROM no_such_table');
      await page.getByTestId('db-sql-run').click();
      await page
        .getByTestId('db-sql-error')
        .getByText(/ERROR 1146/)
        .waitFor();
      await page.getByTestId('db-sql-editor').fill("SELECT 'an error in the log' AS message, 2 AS n");
      await page.getByTestId('db-sql-run').click();
      await page
        .getByTestId('db-sql-count')
        .getByText(/^1행 반환 · \d+\.\d\ds$/)
        .waitFor();
      await page.getByTestId('db-sql-editor').fill('SELECT order_id, line_no, item FROM order_lines ORDER BY order_id, line_no');
      await page.getByTestId('db-sql-run').click();
      await page
        .getByTestId('db-sql-count')
        .getByText(/^4행 반환/)
        .waitFor();
      await page.getByTestId('db-result-cell').getByText('d', { exact: true }).dblclick();
      await page.getByTestId('db-sql-edit-input').fill("it's \\ new");
      await page.getByTestId('db-sql-generate').click();
      assert.equal(
        await page.getByTestId('db-sql-update').innerText(),
        "UPDATE `order_lines` SET `item`='it''s \\\\ new' WHERE `order_id`='8' AND `line_no`='1' LIMIT 1;",
      );
      await page.getByTestId('db-sql-update-run').click();
      await page.getByTestId('db-sql-update-bar').waitFor({ state: 'detached' });
      assert.equal(hostSql('SELECT HEX(item) FROM kvt_shop.order_lines WHERE order_id=8 AND line_no=1').trim(), hex("it's \\ new"));
      // A result that does not carry the whole key cannot become an UPDATE.
      await page.getByTestId('db-sql-editor').fill('SELECT order_id, item FROM order_lines');
      await page.getByTestId('db-sql-run').click();
      await page
        .getByTestId('db-sql-count')
        .getByText(/^4행 반환/)
        .waitFor();
      await page.getByTestId('db-result-cell').getByText('a', { exact: true }).dblclick();
      await page.getByTestId('db-sql-edit-input').fill('zzz');
      await page.getByTestId('db-sql-generate').click();
      await messageWith(box, 'UPDATE 생성 실패: 결과에 키 열 order_id, line_no이(가) 모두 있어야');
      await shot(page, 'database-console');

      // Accounts: system accounts and the page's own login cannot be dropped.
      await page.getByTestId('db-tab-users').click();
      const account = (name) => page.locator(`[data-testid="db-account"][data-account="${name}"]`);
      await account('kvt_app@localhost').waitFor();
      for (const name of ['root@localhost', 'mariadb.sys@localhost', 'mysql@localhost']) {
        assert.equal(await account(name).getByTestId('db-account-drop').count(), 0, name);
        assert.equal(await account(name).getByTestId('db-account-protected').count(), 1, name);
      }
      await page.getByTestId('db-account-new').click();
      await page.getByTestId('db-account-user').fill('kvt_ro');
      await page.getByTestId('db-account-password').fill(RO_PASSWORD);
      await page.getByTestId('db-account-form').locator('select').nth(1).selectOption('kvt_shop');
      await page.getByTestId('db-account-privileges').selectOption('SELECT');
      await page.getByTestId('db-account-create').click();
      await account('kvt_ro@localhost').waitFor();
      assert.match(hostSql("SHOW GRANTS FOR 'kvt_ro'@'localhost'"), /GRANT SELECT ON `kvt_shop`\.\* TO `kvt_ro`@`localhost`/);
      await page.getByTestId('db-account-new').click();
      await page.getByTestId('db-account-user').fill('kvt_ro');
      await page.getByTestId('db-account-password').fill('another');
      await page.getByTestId('db-account-create').click();
      await messageWith(box, "생성 실패: 'kvt_ro'@'localhost' 이미 존재 — 비밀번호는 바뀌지 않았습니다");
      // A new password and a grant; the grants shown carry no hash.
      await account('kvt_ro@localhost').getByTestId('db-account-edit-open').click();
      await page
        .getByTestId('db-grants')
        .getByText(/GRANT SELECT ON `kvt_shop`/)
        .waitFor();
      assert.doesNotMatch(await page.getByTestId('db-grants').innerText(), /\*[0-9A-F]{40}/);
      await page.getByTestId('db-edit-password').fill(RO_NEW_PASSWORD);
      await page.getByTestId('db-account-edit').locator('select').nth(0).selectOption('kvt_shop');
      await page.getByTestId('db-account-edit').locator('select').nth(1).selectOption('SELECT,INSERT,UPDATE,DELETE');
      await page.getByTestId('db-edit-save').click();
      await page.getByTestId('db-account-edit').waitFor({ state: 'detached' });
      assert.match(hostSql("SHOW GRANTS FOR 'kvt_ro'@'localhost'"), /GRANT SELECT, INSERT, UPDATE, DELETE ON `kvt_shop`/);
      assert.equal(loginAs('kvt_ro', RO_NEW_PASSWORD), 'kvt_ro@localhost');
      // The password of an account that also logs in through the socket keeps the socket; a socket-only account refuses.
      await account('kvt_sock@localhost').getByTestId('db-account-edit-open').click();
      await page.getByTestId('db-edit-password').fill(SOCKET_PASSWORD);
      await page.getByTestId('db-edit-save').click();
      await page.getByTestId('db-account-edit').waitFor({ state: 'detached' });
      assert.match(hostSql("SHOW CREATE USER 'kvt_sock'@'localhost'"), /mysql_native_password USING '\*[0-9A-F]{40}' OR unix_socket/);
      assert.equal(loginAs('kvt_sock', SOCKET_PASSWORD), 'kvt_sock@localhost');
      await account('kvt_sockonly@localhost').getByTestId('db-account-edit-open').click();
      await page.getByTestId('db-edit-password').fill('whatever');
      await page.getByTestId('db-edit-save').click();
      await messageWith(box, '변경 실패: 이 계정은 소켓(unix_socket)으로만 로그인합니다');
      assert.match(hostSql("SHOW CREATE USER 'kvt_sockonly'@'localhost'"), /IDENTIFIED VIA unix_socket$/m);
      await account('kvt_ro@localhost').getByTestId('db-account-drop').click();
      await account('kvt_ro@localhost').waitFor({ state: 'detached' });
      assert.ok(box.seen.some((entry) => entry.type === 'confirm' && entry.message === '"kvt_ro@localhost" 삭제하시겠습니까?'));
      await shot(page, 'database-accounts');

      // Paging by "다음" and by a typed page number (one out of range goes to the last).
      await page.getByTestId('db-tab-tables').click();
      await entry(page, 'kvt_gone').click();
      await openTable(page, 'many');
      const firstRow = () => page.getByTestId('db-row').first();
      assert.equal(await page.getByTestId('db-page-input').inputValue(), '1');
      assert.match(await page.getByTestId('db-page').innerText(), /\/ 3$/);
      await page.getByTestId('db-page-next').click();
      await cell(firstRow(), 'id').getByText('51', { exact: true }).waitFor();
      await page.getByTestId('db-page-input').fill('99');
      await page.getByTestId('db-page-input').press('Enter');
      await cell(firstRow(), 'id').getByText('101', { exact: true }).waitFor();
      assert.equal(await page.getByTestId('db-row').count(), 20);
      assert.equal(await page.getByTestId('db-page-next').isDisabled(), true);

      // Dropping a database asks for its name typed: a wrong name drops nothing.
      box.prompts.push('kvt_gon');
      await entry(page, 'kvt_gone').getByTestId('db-drop').click();
      await messageWith(box, '삭제 실패: 입력한 이름이 데이터베이스 이름과 다릅니다');
      box.prompts.push('kvt_gone');
      await entry(page, 'kvt_gone').getByTestId('db-drop').click();
      await entry(page, 'kvt_gone').waitFor({ state: 'detached' });
      assert.equal(hostSql("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='kvt_gone'").trim(), '0');
    });
  },
);

test('a dump: made whole as a job, downloaded, and restored from the upload', needsTesthost(300_000), async () => {
  await onDatabasePage(async (page, box) => {
    await entry(page, 'kvt_shop').getByTestId('db-dump').click();
    const done = await messageWith(box, '백업: /tmp/kvt_shop_');
    const file = done.slice('백업: '.length);
    assert.match(file, /^\/tmp\/kvt_shop_\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.sql$/);
    await page.getByTestId('db-work').filter({ hasText: '3/3 테이블' }).waitFor();
    // Whole (mysqldump's closing line), private, the login user's, and no temporary name left.
    assert.match(onTesthost(`tail -n 1 ${file}`), /^-- Dump completed/);
    assert.equal(onTesthost(`stat -c '%a %U' ${file}`).trim(), `600 ${testhost.SUDO_USER}`);
    assert.equal(onTesthost(`ls /tmp | grep -c 'kvt_shop_.*partial' || true`).trim(), '0');

    await entry(page, 'kvt_shop').click();
    await page.getByTestId('db-tab-backups').click();
    const listed = page.locator(`[data-testid="db-dump-file"][data-path="${file}"]`);
    const saved = path.join(local, 'shop.sql');
    box.prompts.push(saved);
    await listed.getByTestId('db-dump-download').click();
    await page.getByTestId('db-work').filter({ hasText: 'SHA-256 검증됨' }).waitFor({ timeout: 60_000 });
    assert.ok(existsSync(saved));
    assert.match(readFileSync(saved, 'utf8'), /CREATE TABLE `order_lines`/);

    // Lost data comes back from the file uploaded.
    hostSql('DROP TABLE kvt_shop.order_lines;');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByTestId('db-restore-upload').click()]);
    await chooser.setFiles(saved);
    await messageWith(box, '복원 완료: kvt_shop');
    assert.ok(
      box.seen.some((entry) => entry.type === 'confirm' && entry.message.startsWith('"kvt_shop"에 shop.sql을(를) 복원하시겠습니까?')),
    );
    assert.equal(
      hostSql('SELECT COUNT(*), HEX(MAX(item)) FROM kvt_shop.order_lines WHERE order_id=7 AND line_no=3').trim(),
      `1\t${hex(INJECTION)}`,
    );
    assert.equal(noteHex(7, 1), hex('line one\nline\ttwo \\ back\\n slash'));
    assert.equal(onTesthost('ls -d /tmp/kovrane-restore-* 2>/dev/null | wc -l').trim(), '0');
    await shot(page, 'database-backups');
  });
});

test(
  'a password login with ", \\, \', #, $ and a blank: browse, edit and dump; no password in any log',
  needsTesthost(300_000),
  async () => {
    await onDatabasePage(async (page, box) => {
      await page.getByTestId('db-login-open').click();
      await page.getByTestId('db-use-socket').uncheck();
      await page.getByTestId('db-user').fill('kvt_app');
      await page.getByTestId('db-password').fill(`${PASSWORD}wrong`);
      await page.getByTestId('db-login-test').click();
      await page.getByTestId('db-login-error').getByText('접속 거부 — 사용자명/비밀번호를 확인하세요').waitFor();
      await page.getByTestId('db-password').fill(PASSWORD);
      await page.getByTestId('db-login-test').click();
      await page.getByTestId('db-login-bar').getByText('kvt_app@localhost').waitFor();
      // The password is kept in the credential store: storage holds a reference only.
      const stored = await waitForStoredText(
        page,
        (text) => text.includes('"db_user":"kvt_app"') && text.includes('"db_use_socket":false'),
      );
      assert.ok(!stored.includes(PASSWORD));
      assert.match(JSON.parse(stored).servers[0].db_password, /^kovrane-credential:th\/db_password$/);

      // The account sees its own database only; it edits a cell there.
      await entry(page, 'kvt_shop').waitFor();
      assert.equal(await page.getByTestId('db-entry').count(), 1);
      await entry(page, 'kvt_shop').click();
      await openTable(page, 'order_lines');
      const first = page.getByTestId('db-row').first();
      await editCell(page, cell(first, 'item'), 'by password login');
      await saveRow(page, first);
      assert.equal(hostSql('SELECT item FROM kvt_shop.order_lines WHERE order_id=7 AND line_no=1').trim(), 'by password login');

      // A dump with the password login: its option file goes with the job and is gone after it.
      await entry(page, 'kvt_shop').getByTestId('db-dump').click();
      const done = await messageWith(box, '백업: /tmp/kvt_shop_');
      assert.match(onTesthost(`tail -n 1 ${done.slice('백업: '.length)}`), /^-- Dump completed/);
      assert.equal(onTesthost('grep -rl kvt_app /tmp/kovrane-job-* 2>/dev/null | wc -l').trim(), '0');
      await shot(page, 'database-password-login');

      // Not one password of this file in a command text or in sudo's log.
      const logs = [testhost.TESTHOST_COMMAND_LOG, testhost.SSHD_SUDO_LOG].map((file) => readFileSync(file, 'utf8'));
      for (const secret of SECRETS) for (const log of logs) assert.ok(!log.includes(secret), `a password reached a log: ${secret}`);
      for (const log of logs) assert.ok(!log.includes('#1 $HOME z'), 'a piece of the login password reached a log');
    });
  },
);
