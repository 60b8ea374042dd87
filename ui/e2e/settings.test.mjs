// The Settings page in the browser against the real core: theme and language
// kept across a reload, the Korean fallback of the page against the English
// one of the sidebar, the close-to-tray switch reaching the core, and the
// server list exported without secrets and imported again.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { answerDialogs, openPage, serverEntry, shot, startUi, waitForStored, waitUntil, watchRequests } from './support.mjs';

let ui;
let scratch;
before(async () => {
  ui = await startUi();
  scratch = mkdtempSync(path.join(os.tmpdir(), 'kovrane-settings-e2e-'));
});
after(async () => {
  await ui?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
  assert.deepEqual(ui?.problems ?? [], []);
});

const options = { timeout: 60_000 };

// Records that never get connected: the page only reads and writes them.
function record(id, overrides = {}) {
  return {
    id,
    name: `server ${id}`,
    host: '127.0.0.1',
    port: 22,
    username: 'admin',
    auth_method: { type: 'Password', password: `login-${id}` },
    root_method: { type: 'SudoSame' },
    tags: ['web'],
    timeout: 10,
    keepalive: 30,
    db_user: 'root',
    db_password: '',
    db_use_socket: true,
    ...overrides,
  };
}

async function openSettings(page) {
  await openPage(page, 'settings');
  await page.getByTestId('settings-page').waitFor();
}

const pageTitle = (page) => page.getByTestId('settings-page').locator('h1');

test('theme and language survive a reload', options, async () => {
  // An expanded sidebar, so its labels are drawn.
  const page = await ui.newPage({ settings: { sidebarWidth: 220 } });
  await openSettings(page);
  assert.equal(await page.locator('html').getAttribute('data-theme'), 'dark');
  assert.equal(await pageTitle(page).innerText(), '설정');

  await page.getByTestId('theme-forest').click();
  assert.equal(await page.locator('html').getAttribute('data-theme'), 'forest');
  assert.equal(await page.getByTestId('theme-forest').getAttribute('aria-pressed'), 'true');
  await page.getByTestId('language-ja').click();
  assert.equal(await pageTitle(page).innerText(), '設定');
  await waitForStored(page, (data) => data.settings.theme === 'forest' && data.settings.language === 'ja');

  await page.reload();
  await page.getByTestId('app-root').waitFor();
  assert.equal(await page.locator('html').getAttribute('data-theme'), 'forest');
  assert.equal(await page.getByTestId('nav-dashboard').innerText(), 'ダッシュボード');
  await openSettings(page);
  assert.equal(await pageTitle(page).innerText(), '設定');
  assert.equal(await page.getByTestId('settings-theme').locator('h2').innerText(), 'テーマ');
  assert.equal(await page.getByTestId('language-ja').getAttribute('aria-pressed'), 'true');
});

test('a language without texts keeps the page Korean and turns the sidebar English', options, async () => {
  const page = await ui.newPage({ settings: { language: 'en', sidebarWidth: 220 } });
  await openSettings(page);
  assert.equal(await pageTitle(page).innerText(), 'Settings');

  await page.getByTestId('language-zh').click();
  assert.equal(await pageTitle(page).innerText(), '설정');
  assert.equal(await page.getByTestId('settings-language').locator('h2').innerText(), '언어');
  assert.equal(await page.getByTestId('nav-dashboard').innerText(), 'Dashboard');
  assert.equal(await page.getByTestId('nav-settings').innerText(), 'Settings');
});

test('the close-to-tray switch updates the setting and tells the core', options, async () => {
  let sent = [];
  const page = await ui.newPage({ beforeLoad: (p) => (sent = watchRequests(p)) });
  await openSettings(page);
  const toggle = page.getByRole('switch', { name: '닫기 시 트레이로 최소화' });
  assert.equal(await toggle.getAttribute('aria-checked'), 'true');
  const before = sent.length;

  await toggle.click();
  assert.equal(await toggle.getAttribute('aria-checked'), 'false');
  await waitForStored(page, (data) => data.settings.closeToTray === false);
  const calls = () => sent.slice(before).filter((request) => request.cmd === 'set_close_to_tray');
  await waitUntil(
    () => calls().length,
    (sent) => sent > 0,
    'set_close_to_tray',
  );
  assert.ok(calls().every((request) => request.args.enabled === false));
});

test('controls store what they show: numbers as numbers, typed values unchecked, an empty document root', options, async () => {
  const page = await ui.newPage({ settings: { defaultDocRoot: '/srv/{user}' } });
  await openSettings(page);
  const stored = async () => JSON.parse(await page.evaluate(() => localStorage.getItem('kovrane-data'))).settings;

  await page.getByRole('combobox', { name: '모니터링 주기' }).selectOption('10');
  const timeout = page.getByRole('spinbutton', { name: 'SSH 타임아웃' });
  await timeout.fill('500');
  const docRoot = page.getByRole('textbox', { name: '기본 문서 경로' });
  assert.equal(await docRoot.inputValue(), '/srv/{user}');
  await docRoot.fill('');
  assert.equal(await docRoot.inputValue(), '/home/{user}');
  await page.getByRole('switch', { name: '종료 전 확인' }).click();
  await waitForStored(page, (data) => data.settings.sshTimeout === 500 && data.settings.defaultDocRoot === '');
  const settings = await stored();
  assert.equal(settings.monitorInterval, 10);
  assert.equal(settings.confirmBeforeKill, false);

  await timeout.fill('');
  await waitForStored(page, (data) => data.settings.sshTimeout === 0);
});

test('exports the list without secrets; importing it again adds nothing, a doubled record is added once', options, async () => {
  const servers = [
    record('alpha', {
      root_method: { type: 'Su', password: 'root-secret' },
      db_password: 'db-secret',
      color: '#22c55e',
    }),
    record('beta', {
      auth_method: { type: 'KeyFile', path: '/home/admin/.ssh/id_ed25519', passphrase: 'key-phrase' },
      root_method: { type: 'None' },
      default_path: '/var/www',
    }),
  ];
  const page = await ui.newPage({ servers });
  const dialogs = answerDialogs(page);
  await openSettings(page);
  const count = page.getByTestId('server-count');
  assert.equal(await count.innerText(), '2 개의 서버가 등록되어 있습니다');

  const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('export-servers').click()]);
  const today = new Date().toISOString().slice(0, 10);
  assert.match(download.suggestedFilename(), /^velstrom-servers-\d{4}-\d{2}-\d{2}\.json$/);
  assert.equal(download.suggestedFilename(), `velstrom-servers-${today}.json`);
  const exportedPath = path.join(scratch, download.suggestedFilename());
  await download.saveAs(exportedPath);
  const text = readFileSync(exportedPath, 'utf8');
  assert.ok(text.startsWith('[\n  {\n    "id": "alpha"'), 'not indented by two spaces');
  const exported = JSON.parse(text);
  assert.deepEqual(exported, [
    {
      ...servers[0],
      auth_method: { type: 'Password', password: '' },
      root_method: { type: 'Su', password: '' },
      db_password: '',
    },
    {
      ...servers[1],
      auth_method: { type: 'KeyFile', path: '/home/admin/.ssh/id_ed25519', passphrase: '' },
      db_password: '',
    },
  ]);

  const picker = page.getByTestId('import-file');
  assert.equal(await picker.getAttribute('accept'), '.json');
  await expectDialog(page, dialogs, () => picker.setInputFiles(exportedPath), '0개의 서버를 가져왔습니다.');
  assert.equal(await count.innerText(), '2 개의 서버가 등록되어 있습니다');
  // The picker was cleared, so the same file can be chosen again.
  assert.equal(await picker.inputValue(), '');

  const doubled = path.join(scratch, 'doubled.json');
  const gamma = record('gamma', { name: 'Gamma twice' });
  writeFileSync(doubled, JSON.stringify([gamma, { ...gamma, name: 'Gamma again' }, { id: 'no-host', name: 'x' }]));
  await expectDialog(page, dialogs, () => picker.setInputFiles(doubled), '1개의 서버를 가져왔습니다.');
  assert.equal(await count.innerText(), '3 개의 서버가 등록되어 있습니다');
  assert.equal(await serverEntry(page, 'gamma').count(), 1);
  assert.equal(await serverEntry(page, 'no-host').count(), 0);
  // Its clear password went to the credential store, not into storage.
  await waitForStored(page, (data) => data.servers.some((server) => server.id === 'gamma'));
  assert.ok(!(await page.evaluate(() => localStorage.getItem('kovrane-data'))).includes('login-gamma'));

  const broken = path.join(scratch, 'broken.json');
  writeFileSync(broken, '{"servers": [');
  await expectDialog(page, dialogs, () => picker.setInputFiles(broken), '올바른 JSON 파일이 아닙니다.');
  assert.equal(await count.innerText(), '3 개의 서버가 등록되어 있습니다');
});

/** Runs `action` and checks that it shows exactly one message box with `message`. */
async function expectDialog(page, dialogs, action, message) {
  const seen = dialogs.length;
  await action();
  await waitUntil(
    () => dialogs.length,
    (shown) => shown > seen,
    `a message box "${message}"`,
  );
  assert.deepEqual(dialogs.slice(seen), [{ type: 'alert', message }]);
}

/** Lets colour transitions end so a shot shows the settled theme. */
async function settled(page) {
  await page.evaluate(() => Promise.all(document.getAnimations().map((animation) => animation.finished)));
}

async function scrollSettings(page, where) {
  await page.getByTestId('settings-page').evaluate((element, to) => {
    element.scrollTo(0, to === 'bottom' ? element.scrollHeight : (element.scrollHeight - element.clientHeight) / 2);
  }, where);
}

test('screenshots of the page in the dark and the light theme', options, async () => {
  const page = await ui.newPage({ servers: [record('alpha'), record('beta')], settings: { sidebarWidth: 220 } });
  await openSettings(page);
  await shot(page, 'settings-dark');
  await scrollSettings(page, 'middle');
  await shot(page, 'settings-dark-middle');
  await scrollSettings(page, 'bottom');
  await shot(page, 'settings-dark-bottom');

  await page.getByTestId('settings-page').evaluate((element) => element.scrollTo(0, 0));
  await page.getByTestId('theme-light').click();
  await settled(page);
  await shot(page, 'settings-light');
  await scrollSettings(page, 'middle');
  await shot(page, 'settings-light-middle');
  await scrollSettings(page, 'bottom');
  await shot(page, 'settings-light-bottom');

  await page.getByTestId('language-en').click();
  await shot(page, 'settings-light-english-middle');
  await page.getByTestId('language-ko').click();

  for (const theme of ['arctic', 'sunset', 'mocha']) {
    await page.getByTestId('settings-page').evaluate((element) => element.scrollTo(0, 0));
    await page.getByTestId(`theme-${theme}`).click();
    await settled(page);
    await scrollSettings(page, 'middle');
    await shot(page, `settings-${theme}-middle`);
  }
});
