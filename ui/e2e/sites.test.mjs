// The Sites page against nginx and Apache on the test server (a booted Debian
// 12, tests/testhost): the list as the servers serve it, an edit that is
// tested, reloaded and served, a broken edit put back, the removal of a whole
// site (files, database and its user, a certificate, the owner account), and
// the guards that keep what other sites or the operator's own login need.
// The certificate comes from pebble, the test server's stand-in for a public
// ACME authority (services.sh acme): certbot obtains a real lineage from it.
// Everything made here is named k*.kovrane.test / kvs_* and removed at the end.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import {
  answerDialogs,
  connect,
  needsTesthost,
  onTesthost,
  openPage,
  serverEntry,
  shot,
  testhost,
  testhostServer,
  uiForTests,
  waitUntil,
} from './support.mjs';

const ui = uiForTests();
const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

const NGINX = '/etc/nginx';
const APACHE = '/etc/apache2';

/** A file written as root on the test server (the text may hold any quotes). */
const put = (file, text) => onTesthost(`cat > '${file}' <<'KVS_EOF'\n${text}\nKVS_EOF`);
const enable = (name) => onTesthost(`ln -sf ${NGINX}/sites-available/${name} ${NGINX}/sites-enabled/${name}`);
/** What nginx serves for a host name on the test server. */
const served = (host, urlPath = '/') => onTesthost(`curl -s -H 'Host: ${host}' http://127.0.0.1${urlPath}`).trim();
const sql = (statement) => onTesthost(`mysql -N -B -e "${statement}"`).trim();

const EDIT_CONF = `server {\n    listen 80;\n    server_name kedit.kovrane.test;\n    root /var/www/kedit;\n}\n`;

before(() => {
  if (!testhost) return;
  execFileSync('bash', [path.join(repoRoot, 'tests/testhost/services.sh'), testhost.SSHD_DIR, 'acme'], { stdio: 'ignore' });
  onTesthost(
    [
      // The site removed whole: owned by an account of its own, with a database, its user and a certificate.
      'useradd -m -s /bin/bash kvs_owner',
      'mkdir -p /home/kvs_owner/kshop.kovrane.test /var/www/kedit /var/www/kedit2 /var/www/knoname /var/www/kinc /var/www/kpair /home/kvt_sudo/kmine',
      "printf 'shop\\n' > /home/kvs_owner/kshop.kovrane.test/index.html && chown -R kvs_owner:kvs_owner /home/kvs_owner/kshop.kovrane.test",
      "printf 'old\\n' > /var/www/kedit/index.html; printf 'new\\n' > /var/www/kedit2/index.html; printf 'b\\n' > /var/www/kpair/index.html",
      'chown kvt_sudo /home/kvt_sudo/kmine',
      "mysql -e \"CREATE DATABASE kshop_kovrane_test; CREATE TABLE kshop_kovrane_test.t (a INT); INSERT INTO kshop_kovrane_test.t VALUES (1); CREATE USER 'kshop_kovrane_te'@'localhost' IDENTIFIED BY 'x'; GRANT ALL ON kshop_kovrane_test.* TO 'kshop_kovrane_te'@'localhost';\"",
      // A shared database user: it has rights on another database too.
      "mysql -e \"CREATE DATABASE ka_kovrane_test; CREATE DATABASE kvs_other; CREATE USER 'ka_kovrane_test'@'localhost' IDENTIFIED BY 'x'; GRANT ALL ON ka_kovrane_test.* TO 'ka_kovrane_test'@'localhost'; GRANT SELECT ON kvs_other.* TO 'ka_kovrane_test'@'localhost';\"",
    ].join(' && '),
  );
  put(
    `${NGINX}/sites-available/kshop.kovrane.test`,
    'server {\n    listen 80;\n    server_name kshop.kovrane.test;\n    root /home/kvs_owner/kshop.kovrane.test;\n}',
  );
  enable('kshop.kovrane.test');
  put(`${NGINX}/sites-available/kedit.kovrane.test`, EDIT_CONF.trimEnd());
  enable('kedit.kovrane.test');
  put(`${NGINX}/sites-enabled/kcatchall`, 'server {\n    listen 8082 default_server;\n    server_name _;\n    return 444;\n}');
  put(`${NGINX}/sites-enabled/knoname`, 'server {\n    listen 8081;\n    root /var/www/knoname;\n}');
  onTesthost(
    'mkdir -p /etc/ssl/kvs && openssl req -x509 -newkey rsa:2048 -nodes -keyout /etc/ssl/kvs/kinc.key -out /etc/ssl/kvs/kinc.pem -days 2 -subj /CN=kinc.kovrane.test 2>/dev/null',
  );
  put(
    `${NGINX}/snippets/kinc-site.conf`,
    'root /var/www/kinc;\nlisten 8443 ssl;\nssl_certificate /etc/ssl/kvs/kinc.pem;\nssl_certificate_key /etc/ssl/kvs/kinc.key;',
  );
  put(`${NGINX}/sites-enabled/kinc.kovrane.test`, 'server {\n    server_name kinc.kovrane.test;\n    include snippets/kinc-site.conf;\n}');
  put(`${NGINX}/sites-enabled/kdual`, 'server {\n    listen 80;\n    server_name kdual.kovrane.test;\n    root /var/www/kdual;\n}');
  put(
    `${APACHE}/sites-enabled/kdual.conf`,
    '<VirtualHost *:8080>\n    ServerName kdual.kovrane.test\n    DocumentRoot /var/www/kdual-apache\n</VirtualHost>',
  );
  put(
    `${NGINX}/sites-enabled/kpair.conf`,
    [
      'server {\n    listen 80;\n    server_name ka.kovrane.test;\n    root /var/www/kpair-a;\n}',
      '# the second site of this file\nserver {\n    listen 80;\n    server_name kb.kovrane.test;\n    root /var/www/kpair;\n}',
    ].join('\n'),
  );
  put(`${NGINX}/sites-enabled/kwide`, 'server {\n    listen 80;\n    server_name kwide.kovrane.test;\n    root /var/www/;\n}');
  put(`${NGINX}/sites-enabled/kmine`, 'server {\n    listen 80;\n    server_name kmine.kovrane.test;\n    root /home/kvt_sudo/kmine;\n}');
  put(`${NGINX}/sites-enabled/kold.bak`, 'server {\n    listen 80;\n    server_name kold.kovrane.test;\n}');
  onTesthost('nginx -t 2>&1 && systemctl reload nginx && systemctl reload apache2');
  // A real lineage from the ACME stand-in, installed by certbot's nginx plugin (a redirect block and a TLS block).
  onTesthost(
    'certbot --nginx -n --agree-tos --register-unsafely-without-email --server https://acme.kovrane.test:14000/dir -d kshop.kovrane.test >/dev/null 2>&1',
  );
});

after(() => {
  if (!testhost) return;
  onTesthost(
    [
      `rm -f ${NGINX}/sites-enabled/k* ${NGINX}/sites-available/k* ${NGINX}/snippets/kinc-site.conf ${APACHE}/sites-enabled/kdual.conf`,
      'rm -rf /var/www/k* /home/kvt_sudo/kmine /etc/ssl/kvs',
      'certbot delete --cert-name kshop.kovrane.test --non-interactive >/dev/null 2>&1',
      'userdel -r kvs_owner 2>/dev/null',
      "mysql -e \"DROP DATABASE IF EXISTS kshop_kovrane_test; DROP DATABASE IF EXISTS ka_kovrane_test; DROP DATABASE IF EXISTS kvs_other; DROP USER IF EXISTS 'kshop_kovrane_te'@'localhost'; DROP USER IF EXISTS 'ka_kovrane_test'@'localhost';\"",
      'systemctl reload nginx apache2',
      'true',
    ].join('; '),
  );
});

const table = (page) => page.getByTestId('sites-table');
const row = (page, domain) =>
  table(page).locator('[role="row"]', { has: page.locator('.site-domain', { hasText: new RegExp(`^${domain.replace(/\./g, '\\.')}$`) }) });

async function openSites(page, serverId = 'sites') {
  await connect(page, serverId);
  await openPage(page, 'sites');
  await row(page, 'kedit.kovrane.test').waitFor({ timeout: 120_000 });
}

async function rowCells(page, domain) {
  return row(page, domain).locator('[role="cell"]').allInnerTexts();
}

test('lists the sites as nginx and Apache serve them', needsTesthost(180_000), async () => {
  const page = await ui().newPage({ servers: [testhostServer('sites', { name: 'Sites host' })] });
  await openPage(page, 'sites');
  assert.equal(await page.getByTestId('not-connected').innerText(), '서버에 연결하세요');
  await openSites(page);

  assert.equal(await page.locator('.page-title').innerText(), '웹사이트');
  assert.deepEqual(await table(page).locator('[role="columnheader"]').allInnerTexts(), ['도메인', '웹서버', 'SSL', '문서 루트', '동작']);
  // The redirect block and the TLS block certbot made: one row, its own root.
  assert.deepEqual((await rowCells(page, 'kshop.kovrane.test')).slice(0, 4), [
    'kshop.kovrane.test',
    'Nginx',
    'SSL',
    '/home/kvs_owner/kshop.kovrane.test',
  ]);
  // Root and TLS from the included snippet.
  assert.deepEqual((await rowCells(page, 'kinc.kovrane.test')).slice(0, 4), ['kinc.kovrane.test', 'Nginx', 'SSL', '/var/www/kinc']);
  // A file without server_name is named after itself; a "_" block is no site.
  assert.deepEqual((await rowCells(page, 'knoname')).slice(0, 4), ['knoname', 'Nginx', 'HTTP', '/var/www/knoname']);
  assert.equal(await row(page, '_').count(), 0);
  assert.equal(await row(page, 'kcatchall').count(), 0);
  // The same name in both servers: the nginx row only.
  assert.equal(await row(page, 'kdual.kovrane.test').count(), 1);
  assert.equal((await rowCells(page, 'kdual.kovrane.test'))[1], 'Nginx');
  // Two sites in one file, two rows.
  assert.equal((await rowCells(page, 'kb.kovrane.test'))[3], '/var/www/kpair');
  // The backup nginx reads as configuration is no site, but it is reported.
  assert.equal(await row(page, 'kold.kovrane.test').count(), 0);
  assert.match(await page.getByTestId('sites-backups').innerText(), /sites-enabled\/kold\.bak/);
  assert.match(await page.getByTestId('sites-count').innerText(), /^\d+$/);
  await shot(page, 'sites');
  await page.setViewportSize({ width: 1000, height: 700 });
  await shot(page, 'sites-1000');

  // The backup goes where no server reads it, tested and reloaded like any change.
  await page.getByTestId('sites-backups-move').click();
  await page.getByTestId('sites-backups').waitFor({ state: 'detached', timeout: 120_000 });
  assert.match(await page.getByTestId('sites-note').innerText(), /백업 파일을 \/var\/backups\/kovrane 으로 옮겼습니다/);
  assert.equal(onTesthost(`ls ${NGINX}/sites-enabled/kold.bak 2>/dev/null || echo gone`).trim(), 'gone');
  assert.match(onTesthost("grep -rl 'server_name kold.kovrane.test' /var/backups/kovrane/"), /etc_nginx_sites-enabled_kold\.bak/);
});

test(
  'an edit is tested, reloaded and served; a broken one is put back; each server keeps its own editor',
  needsTesthost(240_000),
  async () => {
    const page = await ui().newPage({
      servers: [testhostServer('sites', { name: 'Sites host' }), testhostServer('sites2', { name: 'Same host again' })],
    });
    answerDialogs(page);
    await openSites(page);
    assert.equal(served('kedit.kovrane.test'), 'old');

    await row(page, 'kedit.kovrane.test').getByTestId('site-edit').click();
    const text = page.getByTestId('site-editor-text');
    await text.waitFor({ timeout: 60_000 });
    assert.equal(await text.inputValue(), EDIT_CONF);
    assert.equal(await page.getByTestId('site-editor-path').innerText(), `${NGINX}/sites-enabled/kedit.kovrane.test`);
    assert.equal(await page.getByTestId('site-save').isDisabled(), true, 'nothing to save yet');
    await text.fill(EDIT_CONF.replace('/var/www/kedit;', '/var/www/kedit2;'));

    // The editor belongs to its server: another server does not show it, and it is back unchanged on return.
    await connect(page, 'sites2');
    await openPage(page, 'sites');
    await row(page, 'kedit.kovrane.test').waitFor({ timeout: 120_000 });
    assert.equal(await page.getByTestId('site-editor').count(), 0);
    await serverEntry(page, 'sites').click();
    await text.waitFor();
    assert.match(await text.inputValue(), /kedit2;/);

    await page.getByTestId('site-save').click();
    const message = page.getByTestId('site-editor-message');
    await waitUntil(
      () => message.innerText().catch(() => ''),
      (said) => said !== '',
      'the save message',
      900,
    );
    assert.equal(await message.innerText(), '저장 완료. 문법 검사 통과, 서비스 reload 됨.');
    assert.equal(served('kedit.kovrane.test'), 'new');
    await shot(page, 'sites-editor');

    // A syntax error: the test's own words, the saved file back, nothing new in sites-enabled.
    const enabledBefore = onTesthost(`ls -la ${NGINX}/sites-enabled/`);
    const fileBefore = onTesthost(`cat ${NGINX}/sites-available/kedit.kovrane.test`);
    await text.fill(EDIT_CONF.replace('listen 80;', 'listen 80').replace('/var/www/kedit;', '/var/www/kedit2;'));
    await page.getByTestId('site-save').click();
    await waitUntil(
      () => message.innerText().catch(() => ''),
      (said) => said.startsWith('문법 오류'),
      'the rollback message',
      900,
    );
    const said = await message.innerText();
    assert.match(said, /^문법 오류! 원본으로 복구됨\.\n/);
    assert.match(said, /\[emerg\].*kedit\.kovrane\.test/);
    assert.equal(onTesthost(`cat ${NGINX}/sites-available/kedit.kovrane.test`), fileBefore);
    assert.equal(onTesthost(`ls -la ${NGINX}/sites-enabled/`), enabledBefore);
    assert.equal(served('kedit.kovrane.test'), 'new');
    await page.setViewportSize({ width: 1000, height: 700 });
    await shot(page, 'sites-editor-1000');
    await page.getByTestId('site-revert').click();
    assert.match(await text.inputValue(), /listen 80;/);
    assert.equal(await page.getByTestId('site-save').isDisabled(), true);
  },
);

async function openRemoval(page, domain) {
  await row(page, domain).getByTestId('site-remove').click();
  const card = page.getByTestId('site-removal');
  await card.waitFor();
  await page.getByTestId('site-item-config').waitFor({ timeout: 120_000 });
  return card;
}

async function runRemoval(page) {
  await page.getByTestId('site-remove-run').click();
  const log = page.getByTestId('site-removal-log');
  await waitUntil(
    () => log.innerText().catch(() => ''),
    (text) => text.includes('🎉') || text.includes('❌'),
    'the end of the removal',
    1800,
  );
  return log.innerText();
}

test('removes a whole site: configuration, files, database and user, certificate and owner', needsTesthost(300_000), async () => {
  assert.equal(onTesthost('test -d /etc/letsencrypt/live/kshop.kovrane.test && echo yes').trim(), 'yes', 'certbot made the lineage');
  const page = await ui().newPage({ servers: [testhostServer('sites', { name: 'Sites host' })] });
  const dialogs = answerDialogs(page);
  await openSites(page);
  const card = await openRemoval(page, 'kshop.kovrane.test');
  assert.equal(await card.locator('.card-title').innerText(), '"kshop.kovrane.test" 삭제');
  assert.match(await page.getByTestId('site-item-files').innerText(), /\/home\/kvs_owner\/kshop\.kovrane\.test/);
  assert.match(await page.getByTestId('site-item-db').innerText(), /kshop_kovrane_test/);
  assert.match(await page.getByTestId('site-item-dbUser').innerText(), /kshop_kovrane_te@localhost/);
  assert.match(await page.getByTestId('site-item-ssl').innerText(), /\/etc\/letsencrypt\/live\/kshop\.kovrane\.test/);
  assert.match(await page.getByTestId('site-item-sysUser').innerText(), /kvs_owner \(이 사이트 전용\)/);

  // "전체 선택" never ticks the account; the operator does.
  await page.getByTestId('site-remove-all').click();
  for (const item of ['config', 'files', 'db', 'dbUser', 'ssl'])
    assert.equal(await page.getByTestId(`site-check-${item}`).isChecked(), true, item);
  assert.equal(await page.getByTestId('site-check-sysUser').isChecked(), false);
  await page.getByTestId('site-check-sysUser').check();
  await shot(page, 'sites-removal');

  const log = await runRemoval(page);
  assert.match(dialogs.at(-1).message, /되돌릴 수 없습니다/);
  assert.deepEqual(log.split('\n').filter(Boolean), [
    '📝 웹서버 설정 삭제...',
    '✅ 웹서버 설정 삭제 완료',
    '📁 웹 파일 삭제: /home/kvs_owner/kshop.kovrane.test',
    '✅ 웹 파일 삭제 완료',
    '🗄️ 데이터베이스 삭제: kshop_kovrane_test',
    '✅ 데이터베이스 삭제 완료',
    '👤 DB 사용자 삭제: kshop_kovrane_te',
    '✅ DB 사용자 삭제 완료',
    '🔒 SSL 인증서 삭제: kshop.kovrane.test',
    '✅ SSL 인증서 삭제 완료',
    '🧑 시스템 사용자 삭제: kvs_owner',
    '✅ 시스템 사용자 삭제 완료',
    '🎉 삭제 완료',
  ]);
  await page.setViewportSize({ width: 1000, height: 700 });
  await shot(page, 'sites-removal-1000');
  assert.equal(onTesthost(`ls ${NGINX}/sites-enabled ${NGINX}/sites-available | grep -c kshop || true`).trim(), '0');
  assert.equal(
    onTesthost(
      'ls -d /home/kvs_owner /etc/letsencrypt/live/kshop.kovrane.test /etc/letsencrypt/renewal/kshop.kovrane.test.conf 2>/dev/null | wc -l',
    ).trim(),
    '0',
  );
  assert.equal(onTesthost('getent passwd kvs_owner || echo none').trim(), 'none');
  assert.equal(sql("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='kshop_kovrane_test'"), '0');
  assert.equal(sql("SELECT COUNT(*) FROM mysql.user WHERE User='kshop_kovrane_te'"), '0');
  // Nothing of the site was left among the enabled files to keep it alive.
  assert.notEqual(served('kshop.kovrane.test'), 'shop');
  await page.getByTestId('site-removal-done').click({ timeout: 60_000 });
  await row(page, 'kshop.kovrane.test').waitFor({ state: 'detached', timeout: 120_000 });
});

test('keeps what others need: a shared file and database user, a root of /var/www, the login user', needsTesthost(240_000), async () => {
  const page = await ui().newPage({ servers: [testhostServer('sites', { name: 'Sites host' })] });
  answerDialogs(page);
  await openSites(page);

  await openRemoval(page, 'kwide.kovrane.test');
  assert.match(await page.getByTestId('site-item-files').innerText(), /\/var\/www\n/);
  assert.match(await page.getByTestId('site-refusal-files').innerText(), /보호된 디렉터리입니다: \/var\/www/);
  assert.equal(await page.getByTestId('site-check-files').isDisabled(), true);
  await page.getByTestId('site-removal-close').click();

  await openRemoval(page, 'kmine.kovrane.test');
  assert.match(await page.getByTestId('site-refusal-sysUser').innerText(), /현재 접속에 쓰는 계정입니다: kvt_sudo/);
  await page.getByTestId('site-remove-all').click();
  assert.equal(await page.getByTestId('site-check-sysUser').isChecked(), false);
  assert.equal(await page.getByTestId('site-check-sysUser').isDisabled(), true);
  await page.getByTestId('site-removal-close').click();

  await openRemoval(page, 'ka.kovrane.test');
  assert.match(
    await page.getByTestId('site-item-config').innerText(),
    /공유 파일: 이 사이트의 블록만 지웁니다 \(유지: kb\.kovrane\.test\)/,
  );
  assert.match(await page.getByTestId('site-refusal-dbUser').innerText(), /다른 데이터베이스에도 권한이 있어 유지합니다: kvs_other/);
  await page.getByTestId('site-remove-all').click();
  assert.equal(await page.getByTestId('site-check-dbUser').isChecked(), false);
  const log = await runRemoval(page);
  assert.match(log, /🎉 삭제 완료/);
  const pair = onTesthost(`cat ${NGINX}/sites-enabled/kpair.conf`);
  assert.doesNotMatch(pair, /ka\.kovrane\.test/);
  assert.match(pair, /# the second site of this file\nserver \{\n {4}listen 80;\n {4}server_name kb\.kovrane\.test;/);
  assert.equal(served('kb.kovrane.test'), 'b');
  assert.equal(sql("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='ka_kovrane_test'"), '0');
  assert.equal(sql("SELECT COUNT(*) FROM mysql.user WHERE User='ka_kovrane_test'"), '1');
});
