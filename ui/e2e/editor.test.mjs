// The server editor against the real core and the test sshd: registering a
// server through the form, the connection test's green and red banners,
// validation that sends nothing, and editing that touches only the edited
// server.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import { needsSshd, serverEntry, shot, sshd, uiForTests, waitForStored } from './support.mjs';

const ui = uiForTests();

/** Records the command names the page sends to the core from now on (the page reloads to open a fresh socket). */
async function recordCommands(page) {
  const sent = [];
  page.on('websocket', (socket) => {
    socket.on('framesent', ({ payload }) => {
      try {
        const message = JSON.parse(String(payload));
        if (message.cmd) sent.push(message.cmd);
      } catch {
        // Not a command frame.
      }
    });
  });
  await page.reload();
  await page.getByTestId('app-root').waitFor();
  return sent;
}

/** Stored server records once storage matches `predicate` (storage is written 500 ms after a change). */
async function storedServers(page, predicate) {
  return (await waitForStored(page, (data) => predicate(data.servers), 'the expected stored servers')).servers;
}

/** Button states of the test button, seen by the page itself as they happen. */
async function watchTestButton(page) {
  await page.evaluate(() => {
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent.includes('연결 테스트'));
    window.__testButtonStates = [];
    const note = () =>
      window.__testButtonStates.push({
        text: button.textContent,
        disabled: button.disabled,
        pulsing: button.querySelector('svg.pulse') !== null,
      });
    new MutationObserver(note).observe(button, { subtree: true, childList: true, characterData: true, attributes: true });
  });
}

// An expanded sidebar, so server entries show their names.
const WIDE = { sidebarWidth: 200 };

const field = (page, label) => page.getByLabel(label, { exact: true });

async function openNewServerForm(page) {
  await page.getByTitle('서버 추가').first().click();
  await page.getByRole('heading', { name: '새 서버 등록' }).waitFor();
}

async function fillLogin(page, { name, password }) {
  await field(page, '서버 이름').fill(name);
  await field(page, '호스트 / IP').fill(sshd.SSHD_HOST);
  await field(page, '포트').fill(sshd.SSHD_PORT);
  await field(page, '사용자명').fill(sshd.SUDO_USER);
  await field(page, '비밀번호').fill(password);
}

test('registers a server through the form after a successful connection test', needsSshd(90_000), async () => {
  // Tall enough to show the whole form in the screenshots.
  const page = await ui().newPage({ servers: [], settings: WIDE, viewport: { width: 1400, height: 1250 } });
  const sent = await recordCommands(page);
  await openNewServerForm(page);
  await shot(page, 'editor-new-empty');

  // The number rule: an emptied or zero port is 22 at once.
  await field(page, '포트').fill('');
  assert.equal(await field(page, '포트').inputValue(), '22');
  await field(page, '포트').fill('0');
  assert.equal(await field(page, '포트').inputValue(), '22');

  await fillLogin(page, { name: 'Editor web', password: sshd.SUDO_PASSWORD });
  await page.getByRole('button', { name: '고급 설정' }).click();
  await field(page, '태그 (쉼표 구분)').fill(' web , , nginx ,,');
  await field(page, '라벨 색상').selectOption({ label: '파랑' });

  await watchTestButton(page);
  await page.getByRole('button', { name: '연결 테스트' }).click();
  const banner = page.getByTestId('test-result');
  await banner.waitFor({ timeout: 30_000 });
  // The core answers "connected" (shown in Korean) and the server's uname line; the sshd shares this machine's kernel.
  const uname = execFileSync('uname', ['-a'], { encoding: 'utf8' }).trim();
  assert.equal(await banner.textContent(), `✓ 연결 성공\n${uname}`);
  assert.equal(await banner.getAttribute('data-ok'), 'true');
  const states = await page.evaluate(() => window.__testButtonStates);
  assert.ok(
    states.some((s) => s.text === '테스트 중...' && s.disabled && s.pulsing),
    JSON.stringify(states),
  );
  assert.equal(await page.getByRole('button', { name: '연결 테스트' }).isEnabled(), true);
  await shot(page, 'editor-test-success');

  // Testing neither saves nor connects.
  assert.equal(await page.locator('[data-testid="server-entry"]').count(), 0);
  assert.ok(sent.includes('test_connection'));
  assert.ok(!sent.includes('connect_server'));

  await page.getByRole('button', { name: '저장' }).click();
  const entry = page.locator('[data-testid="server-entry"]');
  await entry.waitFor();
  assert.equal(await entry.textContent(), 'Editor web');
  assert.equal(await entry.getAttribute('data-connected'), 'false');
  assert.match(await entry.getAttribute('class'), /active/);
  assert.equal(await page.getByTestId('server-editor').count(), 0);
  assert.ok(!sent.includes('connect_server'));

  const [saved] = await storedServers(page, (servers) => servers.length === 1);
  assert.equal(saved.id, await entry.getAttribute('data-server-id'));
  assert.deepEqual(
    { ...saved, id: undefined, auth_method: saved.auth_method.type },
    {
      id: undefined,
      name: 'Editor web',
      host: sshd.SSHD_HOST,
      port: Number(sshd.SSHD_PORT),
      username: sshd.SUDO_USER,
      auth_method: 'Password',
      root_method: { type: 'SudoSame' },
      tags: ['web', 'nginx'],
      color: '#3b82f6',
      timeout: 30,
      keepalive: 60,
      db_user: 'root',
      db_password: '',
      db_use_socket: true,
    },
  );
});

test('a wrong password shows the core error in the red banner and saves nothing', needsSshd(90_000), async () => {
  const page = await ui().newPage({ servers: [], settings: WIDE });
  await openNewServerForm(page);
  await fillLogin(page, { name: 'Wrong', password: 'not the password' });
  await page.getByRole('button', { name: '연결 테스트' }).click();
  const banner = page.getByTestId('test-result');
  await banner.waitFor({ timeout: 30_000 });
  assert.equal(await banner.getAttribute('data-ok'), 'false');
  assert.match(await banner.textContent(), /^✕ 비밀번호 인증 실패: \[Session\(-18\)\] /);
  await shot(page, 'editor-test-failure');
  assert.equal(await page.locator('[data-testid="server-entry"]').count(), 0);
  assert.equal(await page.getByTestId('server-editor').count(), 1);
});

test('an empty name is refused with its message and nothing is sent', { timeout: 60_000 }, async () => {
  const page = await ui().newPage({ servers: [], settings: { ...WIDE, theme: 'light' }, viewport: { width: 1400, height: 1100 } });
  const sent = await recordCommands(page);
  await openNewServerForm(page);
  await field(page, '호스트 / IP').fill('192.0.2.10');
  await field(page, '사용자명').fill('ubuntu');
  await page.getByRole('button', { name: '키 파일' }).click();
  await field(page, '키 파일 경로').fill('   ');
  const before = sent.length;

  await page.getByRole('button', { name: '연결 테스트' }).click();
  const messages = page.getByRole('alert');
  assert.deepEqual(await messages.allTextContents(), ['서버 이름을 입력하세요', '키 파일 경로를 입력하세요']);
  await shot(page, 'editor-validation-light');

  await page.getByRole('button', { name: '저장' }).click();
  assert.deepEqual(await messages.allTextContents(), ['서버 이름을 입력하세요', '키 파일 경로를 입력하세요']);
  assert.deepEqual(sent.slice(before), []);
  assert.equal(await page.getByTestId('test-result').count(), 0);
  assert.equal(await page.getByTestId('server-editor').count(), 1);
  assert.equal(await page.locator('[data-testid="server-entry"]').count(), 0);
});

test('editing shows the chosen server and changes only that server', { timeout: 60_000 }, async () => {
  const host = '192.0.2.1';
  const alpha = {
    id: 'alpha',
    name: 'Alpha',
    host,
    port: 22,
    username: 'ops',
    auth_method: { type: 'Password', password: 'alpha pw' },
    root_method: { type: 'SudoSame' },
    tags: ['web'],
    timeout: 30,
    keepalive: 60,
    db_user: 'root',
    db_password: '',
    db_use_socket: true,
  };
  const beta = {
    id: 'beta',
    name: 'Beta',
    host: '192.0.2.2',
    port: 2222,
    username: 'deploy',
    auth_method: { type: 'KeyFile', path: '~/.ssh/beta', passphrase: 'beta phrase' },
    root_method: { type: 'Su', password: 'root pw' },
    group: 'imported',
    jump_host: 'bastion',
    tags: ['db', 'prod'],
    color: '#ef4444',
    default_path: '/srv',
    timeout: 12,
    keepalive: 25,
    db_user: 'admin',
    db_password: 'db pw',
    db_use_socket: false,
  };
  const page = await ui().newPage({ servers: [alpha, beta], settings: WIDE, viewport: { width: 1400, height: 1500 } });

  async function editFromMenu(id) {
    await serverEntry(page, id).click({ button: 'right' });
    await page.getByTestId('server-menu').getByRole('menuitem', { name: '서버 수정' }).click();
  }

  await editFromMenu('alpha');
  await page.getByRole('heading', { name: '서버 수정' }).waitFor();
  assert.equal(await field(page, '서버 이름').inputValue(), 'Alpha');
  assert.equal(await page.getByRole('button', { name: '비밀번호', exact: true }).getAttribute('aria-pressed'), 'true');
  // Typed but never saved: dropped when another server is chosen.
  await field(page, '서버 이름').fill('Alpha typed');

  // From edit to new: an empty form.
  await page.getByTitle('서버 추가').first().click();
  await page.getByRole('heading', { name: '새 서버 등록' }).waitFor();
  assert.equal(await field(page, '서버 이름').inputValue(), '');
  assert.equal(await field(page, '사용자명').inputValue(), '');

  await editFromMenu('beta');
  await page.getByRole('heading', { name: '서버 수정' }).waitFor();
  assert.equal(await field(page, '서버 이름').inputValue(), 'Beta');
  assert.equal(await field(page, '포트').inputValue(), '2222');
  assert.equal(await field(page, '키 파일 경로').inputValue(), '~/.ssh/beta');
  assert.equal(await field(page, '패스프레이즈 (선택)').inputValue(), 'beta phrase');
  assert.equal(await page.getByRole('button', { name: 'su 전환' }).getAttribute('aria-pressed'), 'true');
  assert.equal(await field(page, 'root 비밀번호').inputValue(), 'root pw');
  // A record with its own database login opens the database section.
  assert.equal(await field(page, 'MySQL 사용자').inputValue(), 'admin');
  await page.getByRole('button', { name: '고급 설정' }).click();
  assert.equal(await field(page, '태그 (쉼표 구분)').inputValue(), 'db, prod');
  assert.equal(await field(page, '타임아웃 (초)').inputValue(), '12');
  await shot(page, 'editor-edit');

  await field(page, '서버 이름').fill('Beta renamed');
  await field(page, '라벨 색상').selectOption({ label: '없음' });
  await page.getByRole('button', { name: '수정' }).click();
  await page.getByTestId('server-editor').waitFor({ state: 'detached' });

  const servers = await storedServers(page, (list) => list[1]?.name === 'Beta renamed');
  // Secrets are stored as references: compare everything else.
  const withoutSecrets = (record) => JSON.parse(JSON.stringify(record, (key, value) => (/pass/.test(key) ? '…' : value)));
  assert.deepEqual(withoutSecrets(servers[0]), withoutSecrets(alpha));
  const expectedBeta = { ...beta, name: 'Beta renamed' };
  delete expectedBeta.color;
  assert.deepEqual(withoutSecrets(servers[1]), withoutSecrets(expectedBeta));
  assert.equal(await serverEntry(page, 'beta').textContent(), 'Beta renamed');
  assert.equal(await serverEntry(page, 'alpha').textContent(), 'Alpha');
});
