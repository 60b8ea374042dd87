// The Services page against real systemd units on the test server (a booted
// Debian 12, tests/testhost): the placeholder before connecting, start, stop
// and restart with their notices, the one-shot unit, a unit that does not stay
// up, a start that fails, and the search and state filters.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { connect, needsTesthost, onTesthost, openPage, shot, testhost, testhostServer, uiForTests, waitUntil } from './support.mjs';

const ui = uiForTests();

// Test units, enabled (so systemd lists them) but stopped: a long-running
// one, a one-shot job, a daemon that forks and leaves nothing running (its
// start succeeds, the unit is inactive right after), and one whose start fails.
const UNITS = {
  'kvt-web': 'Description=Kovrane test web service\n[Service]\nExecStart=/bin/sleep infinity',
  'kvt-once': 'Description=Kovrane test one-shot job\n[Service]\nType=oneshot\nExecStart=/bin/true',
  'kvt-fleeting': 'Description=Kovrane test daemon that leaves\n[Service]\nType=forking\nExecStart=/bin/true',
  'kvt-broken': 'Description=Kovrane test broken job\n[Service]\nType=oneshot\nExecStart=/bin/false',
};

function installUnits() {
  const files = Object.entries(UNITS)
    .map(
      ([name, body]) =>
        `printf '[Unit]\\n%b\\n[Install]\\nWantedBy=multi-user.target\\n' '${body.replace(/\n/g, '\\n')}' >/etc/systemd/system/${name}.service`,
    )
    .join(' && ');
  const names = Object.keys(UNITS).join(' ');
  onTesthost(
    `${files} && systemctl daemon-reload && systemctl enable --quiet ${names} && systemctl stop ${names} && systemctl reset-failed`,
  );
}

const activeState = (name) => onTesthost(`systemctl show -p ActiveState --value ${name}`).trim();

async function openServices(page) {
  await connect(page, 'svc');
  await openPage(page, 'services');
  await page.getByTestId('services-page').waitFor();
  await waitUntil(() => page.getByTestId('services-refresh').isEnabled(), Boolean, 'the first load to end');
}

const row = (page, name) =>
  page.getByTestId('service-row').filter({ has: page.locator('.svc-name', { hasText: new RegExp(`^${name}$`) }) });
const rowState = (page, name) => row(page, name).locator('.badge').innerText();
const notice = (page) => page.getByTestId('services-notice').innerText();

/** Clicks an action of a row and returns the notice it ends with. */
async function act(page, name, title, expected) {
  await row(page, name)
    .getByRole('button', { name: `${name} ${title}` })
    .click();
  return waitUntil(
    () =>
      page
        .getByTestId('services-notice')
        .count()
        .then((n) => (n ? notice(page) : '')),
    (text) => text.includes(expected),
    `the notice "${expected}"`,
  );
}

test("the Services page asks for a connection first, then lists the host's units with the filters", needsTesthost(), async () => {
  installUnits();
  onTesthost('systemctl start kvt-broken || true');
  const page = await ui().newPage({ servers: [testhostServer('svc', { name: 'Services host' })] });
  await openPage(page, 'services');
  await page.getByTestId('not-connected').waitFor();
  assert.equal(await page.getByTestId('not-connected').innerText(), '서버에 연결하세요');

  await openServices(page);
  assert.equal(await page.locator('.page-title').innerText(), '서비스 관리 (systemd)');
  assert.equal(await page.getByTestId('services-search').getAttribute('placeholder'), '서비스 검색...');
  assert.deepEqual(await page.locator('.filter-buttons button').allInnerTexts(), ['전체', '실행 중', '중지', '오류']);
  assert.equal(await page.getByTestId('services-filter-all').getAttribute('aria-pressed'), 'true');

  // Real units of a real server, with their states and descriptions.
  assert.equal(await rowState(page, 'ssh'), '실행 중');
  assert.equal(await rowState(page, 'kvt-web'), '중지');
  assert.equal(await rowState(page, 'kvt-broken'), '오류');
  assert.match(await row(page, 'kvt-web').innerText(), /Kovrane test web service/);

  const shownNames = () => page.locator('.svc-name').allInnerTexts();
  await page.getByTestId('services-filter-failed').click();
  assert.equal(await page.getByTestId('services-filter-failed').getAttribute('aria-pressed'), 'true');
  assert.deepEqual(await shownNames(), ['kvt-broken']);
  await page.getByTestId('services-filter-active').click();
  const active = await shownNames();
  assert.ok(active.includes('ssh') && active.includes('nginx') && active.includes('mariadb'), active.join(' '));
  assert.ok(!active.includes('kvt-web'));
  await page.getByTestId('services-filter-inactive').click();
  assert.ok((await shownNames()).includes('kvt-web'));
  assert.ok(!(await shownNames()).includes('ssh'));
  await page.getByTestId('services-filter-all').click();
  await page.getByTestId('services-search').fill('KVT-');
  assert.deepEqual((await shownNames()).sort(), ['kvt-broken', 'kvt-fleeting', 'kvt-once', 'kvt-web']);
  await page.getByTestId('services-search').fill('NO-SUCH-SERVICE');
  assert.equal(await page.getByTestId('services-empty').innerText(), '서비스가 없습니다');
  await page.getByTestId('services-search').fill('');
  await page.mouse.move(0, 0);
  await page.waitForTimeout(300); // let the filter buttons finish their colour change before the picture
  await shot(page, 'services');
});

test(
  'start, stop and restart a unit; the one-shot, the unit that leaves and the failed start get their notices',
  needsTesthost(),
  async () => {
    installUnits();
    const page = await ui().newPage({ servers: [testhostServer('svc', { name: 'Services host' })] });
    await openServices(page);

    assert.equal(await act(page, 'kvt-web', '시작', '완료'), '✓ kvt-web start 완료');
    assert.equal(activeState('kvt-web'), 'active');
    await waitUntil(
      () => rowState(page, 'kvt-web'),
      (state) => state === '실행 중',
      'the row to show the running unit',
    );
    const pidBefore = onTesthost('systemctl show -p MainPID --value kvt-web').trim();
    assert.equal(await act(page, 'kvt-web', '재시작', '완료'), '✓ kvt-web restart 완료');
    assert.notEqual(onTesthost('systemctl show -p MainPID --value kvt-web').trim(), pidBefore, 'restart replaced the process');
    assert.equal(await act(page, 'kvt-web', '중지', '완료'), '✓ kvt-web stop 완료');
    assert.equal(activeState('kvt-web'), 'inactive');
    await waitUntil(
      () => rowState(page, 'kvt-web'),
      (state) => state === '중지',
      'the row to show the stopped unit',
    );

    assert.equal(await act(page, 'kvt-once', '시작', '완료'), 'ⓘ kvt-once 실행 완료 (일회성 서비스 — 작업 후 자동 종료됨)');
    assert.equal(
      await act(page, 'kvt-fleeting', '시작', '유지하지'),
      '✕ kvt-fleeting start 명령은 성공했으나 서비스가 실행 상태를 유지하지 못했습니다',
    );
    const failed = await act(page, 'kvt-broken', '시작', '실패');
    assert.match(failed, /^✕ kvt-broken start 실패: Job for kvt-broken\.service failed/);
    await waitUntil(
      () => rowState(page, 'kvt-broken'),
      (state) => state === '오류',
      'the row to show the failed unit',
    );

    // The commands went through sudo as the page built them; the password
    // reached sudo on its input, never a command text or sudo's log.
    const recorded = readFileSync(testhost.TESTHOST_COMMAND_LOG, 'utf8');
    assert.match(
      recorded,
      /sudo -S -p '\[kovrane-sudo-%%[0-9a-f]+\]' sh -c 'printf [^\n]*\nsystemctl restart -- '\\''kvt-web'\\'' 2>&1\n__kovrane_rc=\$\?; if \[ "\$__kovrane_rc" -eq 0 \]; then echo KOVRANE_OK; else echo KOVRANE_FAIL; fi'/,
    );
    assert.ok(!recorded.includes(testhost.SUDO_PASSWORD), 'the sudo password is in a command text');
    const sudoLog = readFileSync(testhost.SSHD_SUDO_LOG, 'utf8');
    assert.ok(!sudoLog.includes(testhost.SUDO_PASSWORD), "the sudo password is in sudo's log");
  },
);
