// The shell against the real core and the test sshd: connecting from the
// sidebar, the context menu, deleting with Cancel and OK, a failed connect,
// secrets kept out of storage and read back from the keyring after a reload,
// and the sidebar's two forms.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';
import {
  answerDialogs,
  connect,
  needsSshd,
  passwordServer,
  serverEntry,
  shot,
  sshd,
  uiForTests,
  waitForStoredText,
  waitUntil,
  watchRequests,
} from './support.mjs';

const ui = uiForTests();

function keyringHas(reference) {
  const lookup = spawnSync('secret-tool', ['lookup', 'service', 'com.zelvar.velstrom', 'reference', reference]);
  return lookup.status === 0;
}

test('connects from the sidebar, keeps the password out of storage and disconnects from the menu', needsSshd(90_000), async () => {
  const record = passwordServer('srv1', { name: 'Primary web' });
  const page = await ui().newPage({ servers: [record] });
  const dialogs = answerDialogs(page);

  // The clear password of the seeded record moves to the keyring at start.
  const stored = await waitForStoredText(page, (text) => text.includes('kovrane-credential:srv1/password'));
  assert.ok(!stored.includes(sshd.SUDO_PASSWORD), 'the password stayed in storage in clear');

  await connect(page, 'srv1');
  assert.equal(await serverEntry(page, 'srv1').getAttribute('class'), 'server-entry active');
  await shot(page, 'shell-connected-dark');

  // A reload brings the password back from the keyring: the connect works again.
  await page.reload();
  await page.getByTestId('app-root').waitFor();
  assert.equal(await serverEntry(page, 'srv1').getAttribute('data-connected'), 'false');
  await connect(page, 'srv1');

  await serverEntry(page, 'srv1').click({ button: 'right' });
  const menu = page.getByTestId('server-menu');
  assert.deepEqual(await menu.getByRole('menuitem').allInnerTexts(), ['연결 해제', '서버 수정', '서버 삭제']);
  await menu.getByRole('menuitem', { name: '연결 해제' }).click();
  await page.locator('[data-testid="server-entry"][data-server-id="srv1"][data-connected="false"]').waitFor();
  assert.equal(await menu.count(), 0);
  // The disconnected server stays selected.
  assert.match(await serverEntry(page, 'srv1').getAttribute('class'), /active/);
  assert.deepEqual(dialogs, []);
});

test('a second click while a connect is pending sends no second request', needsSshd(90_000), async () => {
  let sent = [];
  const page = await ui().newPage({
    servers: [passwordServer('twice', { name: 'Clicked twice' })],
    beforeLoad: (p) => (sent = watchRequests(p)),
  });
  await serverEntry(page, 'twice').click();
  await serverEntry(page, 'twice').click();
  await page.locator('[data-testid="server-entry"][data-server-id="twice"][data-connected="true"]').waitFor();
  await serverEntry(page, 'twice').click();
  await page.waitForTimeout(300);
  assert.equal(sent.filter((request) => request.cmd === 'connect_server').length, 1);
  // Right after connecting, one status snapshot is fetched.
  assert.equal(sent.filter((request) => request.cmd === 'get_server_status').length >= 1, true);
});

test('a failed connect reports the core error and leaves the server active but not connected', needsSshd(90_000), async () => {
  const record = passwordServer('bad', { name: 'Wrong password', auth_method: { type: 'Password', password: 'not the password' } });
  const page = await ui().newPage({ servers: [record] });
  const dialogs = answerDialogs(page);
  await serverEntry(page, 'bad').click();
  await waitUntil(
    () => dialogs.length,
    (shown) => shown > 0,
    'the failure message box',
    100,
  );
  assert.equal(dialogs.length, 1);
  assert.match(dialogs[0].message, /^연결 실패: /);
  assert.equal(await serverEntry(page, 'bad').getAttribute('data-connected'), 'false');
  assert.match(await serverEntry(page, 'bad').getAttribute('class'), /active/);
});

test('deleting asks first: Cancel keeps the server, OK removes it and its keyring entry', needsSshd(90_000), async () => {
  const page = await ui().newPage({
    servers: [passwordServer('keep', { name: 'Keep me' }), passwordServer('gone', { name: 'Remove me' })],
  });
  await waitForStoredText(page, (text) => text.includes('kovrane-credential:gone/password'));
  let answer = false;
  const dialogs = answerDialogs(page, () => answer);

  await serverEntry(page, 'gone').click({ button: 'right' });
  await page.getByRole('menuitem', { name: '서버 삭제' }).click();
  await page.waitForTimeout(300);
  assert.equal(dialogs.at(-1).message, '"Remove me" 서버를 삭제하시겠습니까?');
  assert.equal(await serverEntry(page, 'gone').count(), 1);

  answer = true;
  await serverEntry(page, 'gone').click({ button: 'right' });
  await page.getByRole('menuitem', { name: '서버 삭제' }).click();
  await serverEntry(page, 'gone').waitFor({ state: 'detached' });
  assert.equal(await serverEntry(page, 'keep').count(), 1);
  const stored = await waitForStoredText(page, (text) => !text.includes('"gone"'));
  assert.ok(stored.includes('"keep"'));
  assert.equal(keyringHas('kovrane-credential:gone/password'), false);
  assert.equal(keyringHas('kovrane-credential:keep/password'), true);
});

test('the sidebar collapses below 72 pixels and its width survives a reload', async () => {
  const page = await ui().newPage({ settings: { sidebarWidth: 200, language: 'ko' } });
  const sidebar = page.getByTestId('sidebar');
  const caption = page.locator('.sidebar-caption');
  assert.equal(await caption.innerText(), '서버');
  await shot(page, 'shell-expanded-dark');

  // Dragging the edge: 200 → 71 is the collapsed form, icons only.
  const box = await sidebar.boundingBox();
  const edge = box.x + box.width - 1;
  await page.mouse.move(edge, box.y + 300);
  await page.mouse.down();
  await page.mouse.move(edge - (200 - 71), box.y + 300, { steps: 5 });
  await page.mouse.up();
  assert.match(await sidebar.getAttribute('class'), /collapsed/);
  assert.equal(await caption.count(), 0);
  // Dragging far right stops at 320.
  assert.equal(Math.round((await sidebar.boundingBox()).width), 71);
  await page.mouse.move(box.x + 70, box.y + 300);
  await page.mouse.down();
  await page.mouse.move(box.x + 900, box.y + 300, { steps: 5 });
  await page.mouse.up();
  assert.equal(Math.round((await sidebar.boundingBox()).width), 320);
  await page.waitForTimeout(700);
  await page.reload();
  await page.getByTestId('app-root').waitFor();
  await page.waitForTimeout(300);
  assert.equal(Math.round((await page.getByTestId('sidebar').boundingBox()).width), 320);

  // The header toggle: expanded → 52, collapsed → 200.
  await page.getByTitle('사이드바 접기').first().click();
  await page.waitForTimeout(300);
  assert.equal(Math.round((await page.getByTestId('sidebar').boundingBox()).width), 52);
  await page.getByTitle('사이드바 열기').first().click();
  await page.waitForTimeout(300);
  assert.equal(Math.round((await page.getByTestId('sidebar').boundingBox()).width), 200);
});

test('a light theme restyles the shell', async () => {
  const page = await ui().newPage({ settings: { theme: 'light', sidebarWidth: 220 } });
  assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'light');
  const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  assert.equal(background, 'rgb(238, 241, 245)');
  await shot(page, 'shell-expanded-light');
});
