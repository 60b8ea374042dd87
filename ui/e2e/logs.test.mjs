// The Logs page against the Debian 12 test server (tests/testhost), which
// keeps its logs in the journal only (rsyslog off, as Debian 12 ships): the
// viewer follows a file being written (read without sudo when it is
// world-readable), a missing file offers the journal, and each housekeeping
// action runs after its confirmation. Files made for the test are removed
// afterwards: the host is shared by the page tests.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import {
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
  notices,
  waitNotice,
} from './support.mjs';

const ui = uiForTests();

async function openLogs(page) {
  await connect(page, 'logs');
  await openPage(page, 'logs');
  await page.getByTestId('logs-page').waitFor();
}

const shownLines = (page) => page.getByTestId('log-line').allInnerTexts();

test('the viewer follows a file being written, filters it, and shows the journal when the file is gone', needsTesthost(), async () => {
  onTesthost(
    "printf 'kernel: boot line one\\nkernel: WARNING something odd\\nkernel: error in driver\\n' >/var/log/kern.log && chmod 644 /var/log/kern.log",
  );
  try {
    const page = await ui().newPage({ servers: [testhostServer('logs', { name: 'Logs host' })] });
    await openLogs(page);
    assert.equal(await page.locator('.page-title').innerText(), '로그');
    assert.deepEqual(await page.locator('.tab-bar-tab').allInnerTexts(), ['로그 뷰어', '로그 관리']);
    assert.equal(await page.getByTestId('logs-live').innerText(), '실시간');
    assert.equal(await page.getByTestId('logs-search').getAttribute('placeholder'), '로그 내 검색...');

    // Debian 12 without rsyslog: no syslog file, the journal is shown at once, saying so.
    await page.getByTestId('logs-journal-instead').waitFor();
    assert.equal(await page.getByTestId('logs-journal-instead').innerText(), '/var/log/syslog 파일이 없어 Journal을 표시합니다');
    await waitUntil(
      () => page.getByTestId('log-line').count(),
      (count) => count > 10,
      'journal lines',
    );
    assert.equal(await page.getByTestId('logs-where').innerText(), 'journalctl');

    await page.getByTestId('logs-source-kern').click();
    await waitUntil(
      () => shownLines(page),
      (texts) => texts.length === 3,
      'the kernel log',
    );
    assert.deepEqual(await page.locator('[data-testid="log-line"]').evaluateAll((rows) => rows.map((row) => row.className)), [
      'log-line log-plain',
      'log-line log-warn',
      'log-line log-error',
    ]);
    // Written while the page looks: the 3-second refresh brings it in.
    onTesthost("echo 'kernel: a line written later' >>/var/log/kern.log");
    await waitUntil(
      () => shownLines(page),
      (texts) => texts.some((text) => text.includes('a line written later')),
      'the new line',
    );
    await page.getByTestId('logs-search').fill('KERNEL: A');
    assert.deepEqual(await shownLines(page), ['1\nkernel: a line written later']);
    await page.getByTestId('logs-search').fill('');

    // Paused, nothing new comes in.
    await page.getByTestId('logs-live').click();
    assert.equal(await page.getByTestId('logs-live').innerText(), '일시정지');
    onTesthost("echo 'kernel: written while paused' >>/var/log/kern.log");
    await page.waitForTimeout(4000);
    assert.ok(!(await shownLines(page)).some((text) => text.includes('while paused')));
    await page.getByTestId('logs-refresh').click();
    await waitUntil(
      () => shownLines(page),
      (texts) => texts.some((text) => text.includes('while paused')),
      'the line after refresh',
    );
    await shot(page, 'logs-viewer');

    // The world-readable file was read as the login user: no sudo for it.
    const recorded = readFileSync(testhost.TESTHOST_COMMAND_LOG, 'utf8');
    const sudoLog = readFileSync(testhost.SSHD_SUDO_LOG, 'utf8');
    assert.match(recorded, /kv_path=\/var\/log\/kern\.log/);
    assert.doesNotMatch(sudoLog, /kv_path=\/var\/log\/kern\.log#012if \[ -r/, 'the readable kernel log went through sudo');

    // The file goes away: the viewer says so and shows the kernel journal.
    onTesthost('rm -f /var/log/kern.log');
    await page.getByTestId('logs-refresh').click();
    await page.getByTestId('logs-journal-instead').waitFor();
    assert.equal(await page.getByTestId('logs-journal-instead').innerText(), '/var/log/kern.log 파일이 없어 Journal을 표시합니다');
    // A container has no kernel messages of its own: the journal's answer may be empty, but it is read.
    await page.getByTestId('logs-lines').waitFor();
    assert.equal(await page.getByTestId('logs-where').innerText(), 'journalctl -k');
    // The server keeps the choice: back on the system log, the journal comes at once.
    await page.getByTestId('logs-source-syslog').click();
    assert.equal(await page.getByTestId('logs-journal-instead').innerText(), '/var/log/syslog 파일이 없어 Journal을 표시합니다');

    // A root-only file (PHP-FPM's, of the installed version) is read through sudo.
    await page.getByTestId('logs-source-php-fpm').click();
    await waitUntil(
      () => page.getByTestId('logs-where').innerText(),
      (where) => where === '/var/log/php8.2-fpm.log',
      'the PHP-FPM path',
    );
    await waitUntil(
      () => shownLines(page),
      (texts) => texts.some((text) => text.includes('NOTICE')),
      'the PHP-FPM log',
    );
  } finally {
    onTesthost('rm -f /var/log/kern.log');
  }
});

test('the viewer keeps up with 10,000 lines, the newest kept when they outgrow one answer', needsTesthost(), async () => {
  // 12,000 lines of 300 bytes: 10,000 of them are more than the core's 2 MiB answer.
  onTesthost(
    `awk 'BEGIN { p = sprintf("%0280d", 0); for (i = 1; i <= 12000; i++) print "line " i " of a long log " p }' >/var/log/kern.log && chmod 644 /var/log/kern.log`,
  );
  try {
    const page = await ui().newPage({ servers: [testhostServer('logs', { name: 'Logs host' })] });
    await openLogs(page);
    await page.getByTestId('logs-source-kern').click();
    await page.getByTestId('logs-count').selectOption('10000');
    await page.getByTestId('logs-cut').waitFor();
    const count = Number(await page.getByTestId('logs-lines').getAttribute('data-count'));
    assert.ok(count > 4000 && count < 10000, `${count} lines shown`);
    assert.equal(
      await page.getByTestId('logs-cut').innerText(),
      `출력 한도를 넘어 오래된 ${10000 - count}줄은 생략하고 최신 ${count}줄을 표시합니다`,
    );
    // Only the lines in view are drawn, and the view follows the end: the newest line is there.
    const drawn = await page.getByTestId('log-line').count();
    assert.ok(drawn < 200, `${drawn} lines drawn`);
    assert.ok((await shownLines(page)).some((text) => text.includes('line 12000 of a long log')));
  } finally {
    onTesthost('rm -f /var/log/kern.log');
  }
});

test('housekeeping: archives of one file and of all, emptying, journal vacuum and a forced logrotate', needsTesthost(300_000), async () => {
  onTesthost(
    [
      "printf 'syslog line\\n' >/var/log/syslog",
      "printf 'old\\n' >/var/log/syslog.1",
      "printf 'older\\n' | gzip >/var/log/syslog.2.gz",
      "printf 'auth line\\n' >/var/log/auth.log",
      "printf 'old auth\\n' >/var/log/auth.log.1",
    ].join(' && '),
  );
  try {
    const page = await ui().newPage({
      servers: [testhostServer('logs', { name: 'Logs host' }), testhostServer('logs-b', { name: 'Second host' })],
    });
    await connect(page, 'logs-b');
    await openLogs(page);
    await page.getByTestId('logs-tab-manage').click();
    const row = (id) => page.locator(`[data-testid="logs-file-row"][data-source="${id}"]`);
    await waitUntil(
      () => row('syslog').getAttribute('data-present'),
      (present) => present === 'true',
      'the syslog row',
    );
    assert.match(await row('syslog').innerText(), /시스템 로그\s+\/var\/log\/syslog\s+12 B\s+2개 \(\d+ B\)/);
    assert.equal(await row('boot').getAttribute('data-present'), 'false');
    assert.match(await row('boot').innerText(), /-\s+-/);
    assert.equal(await row('boot').getByRole('button').count(), 0);
    assert.match(await page.getByTestId('logs-journal-usage').innerText(), /Journal 디스크 사용\s+\d/);
    assert.match(await page.getByTestId('logs-journal-oldest').innerText(), /Journal 최초 기록\s+\d{4}-\d\d-\d\dT\d\d:\d\d$/);
    await shot(page, 'logs-manage');

    // One file's archives: asked first; cancel does nothing.
    await row('syslog').getByTestId('logs-delete-archives').click();
    assert.match(await page.getByTestId('logs-confirm').innerText(), /시스템 로그 아카이브 2개\(\d+ B\)를 삭제합니다/);
    await page.getByTestId('logs-confirm-no').click();
    assert.equal(await page.getByTestId('logs-confirm').count(), 0);
    assert.equal(onTesthost('ls /var/log/syslog.1 /var/log/syslog.2.gz | wc -l').trim(), '2');
    // A question asked for one server never answers for another: after a switch it is gone.
    await row('syslog').getByTestId('logs-delete-archives').click();
    await page.getByTestId('logs-confirm').waitFor();
    await serverEntry(page, 'logs-b').click();
    await page.locator('[data-testid="server-entry"][data-server-id="logs-b"].active').waitFor();
    assert.equal(await page.getByTestId('logs-confirm').count(), 0);
    await serverEntry(page, 'logs').click();
    await page.getByTestId('logs-tab-manage').click();
    await waitUntil(
      () => row('syslog').getAttribute('data-present'),
      (present) => present === 'true',
      'the syslog row again',
    );
    assert.equal(await page.getByTestId('logs-confirm').count(), 0);
    assert.equal(onTesthost('ls /var/log/syslog.1 /var/log/syslog.2.gz | wc -l').trim(), '2');
    await row('syslog').getByTestId('logs-delete-archives').click();
    await page.getByTestId('logs-confirm-yes').click();
    await waitNotice(page, '✓ 시스템 로그 아카이브 삭제 완료');
    assert.equal(onTesthost('ls /var/log/syslog.* 2>/dev/null | wc -l').trim(), '0');

    // All archives.
    await page.getByTestId('logs-delete-all-archives').click();
    assert.equal(
      await page.locator('.inline-confirm-question').innerText(),
      '모든 로그 파일의 아카이브(.gz, .1, .2 등)를 삭제합니다. 현재 로그는 유지됩니다.',
    );
    await page.getByTestId('logs-confirm-yes').click();
    await waitNotice(page, '✓ 전체 아카이브 삭제 완료');
    assert.equal(onTesthost('ls /var/log/auth.log.* 2>/dev/null | wc -l').trim(), '0');
    assert.equal(onTesthost('cat /var/log/auth.log').trim(), 'auth line');

    // Emptying keeps the file; an empty file counts as absent.
    await waitUntil(
      () => row('auth').getByTestId('logs-empty').count(),
      (count) => count === 1,
      'the auth row',
    );
    await row('auth').getByTestId('logs-empty').click();
    assert.equal(await page.locator('.inline-confirm-question').innerText(), '인증 로그 내용을 비웁니다 (파일은 유지, 로깅 계속 작동)');
    await page.getByTestId('logs-confirm-yes').click();
    await waitNotice(page, '✓ 인증 로그 비우기 완료');
    assert.equal(onTesthost('stat -c %s /var/log/auth.log').trim(), '0');
    await waitUntil(
      () => row('auth').getAttribute('data-present'),
      (present) => present === 'false',
      'the emptied row to dim',
    );

    // The journal, by size.
    await page.getByTestId('logs-vacuum---vacuum-size=500M').click();
    assert.equal(await page.locator('.inline-confirm-question').innerText(), 'journal을 500MB 이하로 축소');
    await page.getByTestId('logs-confirm-yes').click();
    await waitNotice(page, '✓ Journal 500MB로 제한 정리 완료');

    // A forced rotation: with rsyslog's files present but rsyslog not running,
    // its post-rotate script fails and the page shows logrotate's own words.
    await page.getByTestId('logs-logrotate').click();
    assert.equal(await page.locator('.inline-confirm-question').innerText(), 'logrotate를 강제 실행합니다. 모든 로그가 회전됩니다.');
    await page.getByTestId('logs-confirm-yes').click();
    await waitNotice(page, '✕ logrotate 실패: ');
    assert.match(await notices(page), /logrotate 실패: [^]*rsyslog/);
    // Without them it succeeds and leaves its status behind.
    onTesthost('rm -f /var/log/syslog /var/log/syslog.* /var/log/auth.log /var/log/auth.log.*');
    await page.getByTestId('logs-logrotate').click();
    await page.getByTestId('logs-confirm-yes').click();
    await waitNotice(page, '✓ logrotate 강제 실행 완료'); // its post-rotate scripts reload the services
    await waitUntil(
      () => page.getByTestId('logs-logrotate-status').innerText(),
      (text) => text.includes('logrotate state'),
      'the logrotate status',
    );
  } finally {
    onTesthost('rm -f /var/log/syslog /var/log/syslog.* /var/log/auth.log /var/log/auth.log.*');
  }
});
