// The Users page against real accounts on the test server (a booted Debian 12,
// tests/testhost): the list, create with a password of backslashes, quotes,
// a dollar and Korean (then an SSH login with it), password change, lock that
// stops password and key logins, unlock, shell and group changes, sudo grant
// and revoke, delete with and without the home, and the refusals that keep
// the operator from locking themselves out. The command recorder and sudo's
// log must never show a password. Accounts made here are named kvu_* and
// removed at the end; the shared kvt_* accounts are only read.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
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
  waitUntil,
} from './support.mjs';

const ui = uiForTests();
const MADE = ['kvu_alice', 'kvu_bob', 'kvu_dave', 'kvu_erin'];
// Typed as is: dash's echo would cut the first at "\c" and turn "\t" into a TAB.
const FIRST_PASSWORD = `a\\cb'"$HOME\\t 한국어 비밀`;
const SECOND_PASSWORD = `x\\\\y'z$1 둘째 "암호"`;

after(() => {
  if (!testhost) return;
  onTesthost(
    `for u in ${MADE.join(' ')}; do pkill -9 -u "$u" 2>/dev/null; userdel "$u" 2>/dev/null; done; rm -rf /home/kvu_alice /home/kvu_bob /home/kvu_team; true`,
  );
});

/** Asks a fresh core whether `record` can log in (test_connection); the answer or the error text. */
async function tryLogin(record) {
  const dataDir = mkdtempSync(path.join(os.tmpdir(), 'kovrane-users-login-'));
  const bridge = spawn(process.env.KOVRANE_BRIDGE ?? path.resolve('../build/bin/kovrane-bridge'), ['--data-dir', dataDir], {
    stdio: ['pipe', 'pipe', 'ignore'],
  });
  let output = '';
  bridge.stdout.on('data', (chunk) => (output += chunk));
  bridge.stdin.end(`${JSON.stringify({ id: 1, cmd: 'test_connection', args: { config: record } })}\n`);
  await new Promise((resolve) => bridge.on('close', resolve));
  rmSync(dataDir, { recursive: true, force: true });
  const answer = JSON.parse(output.trim().split('\n').pop());
  return answer.err === undefined ? { ok: true } : { ok: false, error: answer.err };
}

const passwordLogin = (username, password) =>
  tryLogin(testhostServer('login-check', { username, auth_method: { type: 'Password', password }, root_method: { type: 'None' } }));
const keyLogin = (username) =>
  tryLogin(
    testhostServer('key-check', { username, auth_method: { type: 'KeyFile', path: testhost.KEY_ED25519 }, root_method: { type: 'None' } }),
  );

const row = (page, user) => page.locator(`[data-testid="users-row"][data-user="${user}"]`);
const noticeTexts = (page) =>
  page
    .getByTestId('notices')
    .locator('.notice')
    .allInnerTexts()
    .catch(() => []);

/** Waits for a notice that contains `expected` and returns its whole text. */
async function noticeWith(page, expected) {
  const texts = await waitUntil(
    () => noticeTexts(page),
    (all) => all.some((text) => text.includes(expected)),
    `the notice "${expected}"`,
  );
  return texts.find((text) => text.includes(expected));
}

async function openUsers(page) {
  await connect(page, 'usr');
  await openPage(page, 'users');
  await page.getByTestId('users-page').waitFor();
  await row(page, 'root').waitFor();
}

async function create(page, username, password, { sudo = false } = {}) {
  if (!(await page.getByTestId('users-create-form').isVisible())) await page.getByTestId('users-add').click();
  await page.getByTestId('users-create-name').fill(username);
  await page.getByTestId('users-create-password').fill(password);
  if (sudo) await page.getByTestId('users-create-sudo').check();
  await page.getByTestId('users-create-submit').click();
}

const shadowHash = (user) => onTesthost(`getent shadow ${user} | cut -d: -f2`).trim();

test('the list, and the refusals for root, the login user and existing accounts', needsTesthost(), async () => {
  const page = await ui().newPage({ servers: [testhostServer('usr', { name: 'Users host' })] });
  const dialogs = answerDialogs(page);
  await openPage(page, 'users');
  assert.equal(await page.getByTestId('not-connected').innerText(), '서버에 연결하세요');
  await openUsers(page);

  assert.equal(await page.locator('.page-title').innerText(), '시스템 계정 관리');
  assert.match(await page.getByTestId('users-count').innerText(), /^\d+명( \(접속중 \d+명\))?$/);
  assert.equal(await page.getByTestId('users-search').getAttribute('placeholder'), '검색...');
  assert.deepEqual(await page.locator('.usr-table th').allInnerTexts(), [
    '유저',
    'UID',
    '그룹',
    '홈 디렉토리',
    '쉘',
    '마지막 접속',
    '상태',
    'sudo',
    '동작',
  ]);
  // root: shields, no actions, no shell editing; the test accounts with their real facts; never "nobody".
  assert.equal(await row(page, 'root').locator('button').count(), 0);
  assert.equal(await row(page, 'nobody').count(), 0);
  const sudoRow = await row(page, 'kvt_sudo').innerText();
  assert.match(sudoRow, /\/home\/kvt_sudo/);
  assert.match(sudoRow, /bash/);
  assert.equal(await row(page, 'kvt_sudo').getByTestId('users-state').innerText(), '활성');
  assert.equal(await row(page, 'kvt_sudo').locator('.usr-online-dot').count(), 1, 'the login user is logged in now');
  // Its sudo rights come from a file in /etc/sudoers.d, not the group: the badge says so.
  assert.equal(await row(page, 'kvt_sudo').getByTestId('users-sudo').innerText(), 'Yes (규칙)');

  // The create form offers only the shells this server has (no zsh, no fish).
  await page.getByTestId('users-add').click();
  assert.equal(await page.getByTestId('users-create-form').locator('.card-title').innerText(), '새 계정 추가');
  assert.deepEqual(await page.getByTestId('users-create-shell').locator('option').allInnerTexts(), ['bash', 'sh', 'nologin (SFTP 전용)']);
  await shot(page, 'users');
  await page.setViewportSize({ width: 1000, height: 700 });
  await shot(page, 'users-1000');
  await page.setViewportSize({ width: 1400, height: 900 });

  // Creating an account that exists never sets its password.
  const rootHash = shadowHash('root');
  const loginHash = shadowHash('kvt_sudo');
  await create(page, 'root', 'new root pw');
  assert.equal(await noticeWith(page, 'root 생성 실패'), '✕ root 생성 실패: 이미 존재하는 계정입니다: root');
  await create(page, 'kvt_sudo', 'new pw');
  assert.equal(await noticeWith(page, 'kvt_sudo 생성 실패'), '✕ kvt_sudo 생성 실패: 이미 존재하는 계정입니다: kvt_sudo');
  assert.equal(shadowHash('root'), rootHash);
  assert.equal(shadowHash('kvt_sudo'), loginHash);
  await create(page, '-r', 'pw');
  assert.equal(await noticeWith(page, '유저명'), '✕ 유저명: 영문/숫자/하이픈/언더스코어 (1-32자)');

  // The login user cannot be deleted, locked or given another shell.
  await row(page, 'kvt_sudo').getByTestId('users-delete').click();
  await row(page, 'kvt_sudo').getByTestId('users-delete-yes').click();
  assert.equal(await noticeWith(page, 'kvt_sudo 삭제 실패'), '✕ kvt_sudo 삭제 실패: 현재 접속에 쓰는 계정입니다: kvt_sudo');
  await row(page, 'kvt_sudo').getByTestId('users-lock').click();
  assert.equal(await noticeWith(page, 'kvt_sudo 잠금 변경 실패'), '✕ kvt_sudo 잠금 변경 실패: 현재 접속에 쓰는 계정입니다: kvt_sudo');
  await row(page, 'kvt_sudo').getByTestId('users-shell').click();
  await page.getByTestId('users-shell-select').selectOption('/bin/sh');
  await page.getByTestId('users-search').click();
  assert.equal(await noticeWith(page, '쉘 변경 실패'), '✕ 쉘 변경 실패: 현재 접속에 쓰는 계정입니다: kvt_sudo');
  assert.equal(onTesthost('getent passwd kvt_sudo | cut -d: -f7').trim(), '/bin/bash');
  assert.equal(onTesthost('passwd -S kvt_sudo').split(' ')[1], 'P');
  assert.deepEqual(dialogs, []);
});

test(
  'create with a hard password, log in with it, change it, lock and unlock, shell, group, sudo, delete',
  needsTesthost(240_000),
  async () => {
    const page = await ui().newPage({ servers: [testhostServer('usr', { name: 'Users host' })] });
    await openUsers(page);

    await create(page, 'kvu_alice', FIRST_PASSWORD);
    assert.equal(await noticeWith(page, 'kvu_alice 계정'), '✓ kvu_alice 계정 생성 완료');
    await row(page, 'kvu_alice').waitFor();
    assert.equal(await page.getByTestId('users-create-form').count(), 0, 'the form closed');
    assert.deepEqual(await passwordLogin('kvu_alice', FIRST_PASSWORD), { ok: true });

    // Password change through the masked dialog.
    await row(page, 'kvu_alice').getByTestId('users-password').click();
    assert.equal(await page.locator('.usr-dialog-label').innerText(), 'kvu_alice의 새 비밀번호를 입력하세요:');
    assert.equal(await page.getByTestId('users-password-input').getAttribute('type'), 'password');
    await page.getByTestId('users-password-input').fill(SECOND_PASSWORD);
    await page.getByTestId('users-password-ok').click();
    assert.equal(await noticeWith(page, '비밀번호 변경'), '✓ kvu_alice 비밀번호 변경 완료');
    assert.deepEqual(await passwordLogin('kvu_alice', SECOND_PASSWORD), { ok: true });
    assert.equal((await passwordLogin('kvu_alice', FIRST_PASSWORD)).ok, false);

    // Lock stops key logins too; unlock brings both back.
    onTesthost(
      'install -d -m 700 -o kvu_alice -g kvu_alice /home/kvu_alice/.ssh && install -m 600 -o kvu_alice -g kvu_alice /home/kvt_key/.ssh/authorized_keys /home/kvu_alice/.ssh/authorized_keys',
    );
    assert.deepEqual(await keyLogin('kvu_alice'), { ok: true });
    await row(page, 'kvu_alice').getByTestId('users-lock').click();
    assert.equal(await noticeWith(page, '잠금'), '✓ kvu_alice 잠금 완료');
    assert.equal(await row(page, 'kvu_alice').getByTestId('users-state').innerText(), '잠김');
    assert.equal((await passwordLogin('kvu_alice', SECOND_PASSWORD)).ok, false);
    assert.equal((await keyLogin('kvu_alice')).ok, false);
    await row(page, 'kvu_alice').getByTestId('users-lock').click();
    assert.equal(await noticeWith(page, '잠금해제'), '✓ kvu_alice 잠금해제 완료');
    assert.equal(await row(page, 'kvu_alice').getByTestId('users-state').innerText(), '활성');
    assert.deepEqual(await keyLogin('kvu_alice'), { ok: true });
    assert.deepEqual(await passwordLogin('kvu_alice', SECOND_PASSWORD), { ok: true });

    // Shell: the select applies on leaving it.
    await row(page, 'kvu_alice').getByTestId('users-shell').click();
    assert.deepEqual(await page.getByTestId('users-shell-select').locator('option').allInnerTexts(), ['bash', 'sh', 'nologin']);
    await page.getByTestId('users-shell-select').selectOption('/bin/sh');
    await page.getByTestId('users-search').click();
    assert.equal(await noticeWith(page, '쉘 →'), '✓ kvu_alice 쉘 → sh');
    assert.equal(onTesthost('getent passwd kvu_alice | cut -d: -f7').trim(), '/bin/sh');
    assert.equal(await row(page, 'kvu_alice').getByTestId('users-shell').innerText(), 'sh');

    // Groups: a real one is added and checked; one that does not exist is a failure.
    let answer = 'adm';
    const prompts = answerDialogs(page, () => answer);
    await row(page, 'kvu_alice').getByTestId('users-group').click();
    assert.equal(await noticeWith(page, '그룹 추가'), '✓ kvu_alice → adm 그룹 추가 완료');
    assert.match(onTesthost('id -nG kvu_alice'), /\badm\b/);
    answer = 'kvu_nogroup';
    await row(page, 'kvu_alice').getByTestId('users-group').click();
    assert.equal(await noticeWith(page, '그룹 추가 실패'), '✕ 그룹 추가 실패: 그룹이 없습니다: kvu_nogroup');
    assert.deepEqual(
      prompts.map((seen) => seen.message),
      ['kvu_alice에 추가할 그룹명:', 'kvu_alice에 추가할 그룹명:'],
    );

    // Sudo: grant; the only member of sudo cannot lose it; with a second member it can.
    await row(page, 'kvu_alice').getByTestId('users-sudo').click();
    assert.equal(await noticeWith(page, 'sudo 부여'), '✓ kvu_alice sudo 부여 완료');
    assert.equal(await row(page, 'kvu_alice').getByTestId('users-sudo').innerText(), 'Yes');
    await row(page, 'kvu_alice').getByTestId('users-sudo').click();
    assert.equal(await noticeWith(page, 'sudo 변경 실패'), '✕ kvu_alice sudo 변경 실패: sudo 그룹의 마지막 구성원입니다: kvu_alice');
    await create(page, 'kvu_bob', 'bob pw', { sudo: true });
    assert.equal(await noticeWith(page, 'kvu_bob 계정'), '✓ kvu_bob 계정 생성 완료');
    await waitUntil(
      () =>
        row(page, 'kvu_bob')
          .getByTestId('users-sudo')
          .innerText()
          .catch(() => ''),
      (text) => text === 'Yes',
      'kvu_bob with sudo',
    );
    await row(page, 'kvu_alice').getByTestId('users-sudo').click();
    assert.equal(await noticeWith(page, 'sudo 해제'), '✓ kvu_alice sudo 해제 완료');
    assert.doesNotMatch(onTesthost('id -nG kvu_alice'), /\bsudo\b/);

    // Delete: the user's own home goes with the account.
    await row(page, 'kvu_alice').getByTestId('users-delete').click();
    assert.equal(await row(page, 'kvu_alice').locator('.inline-confirm-question').innerText(), '삭제?');
    await row(page, 'kvu_alice').getByTestId('users-delete-yes').click();
    assert.equal(await noticeWith(page, 'kvu_alice 계정 삭제'), '✓ kvu_alice 계정 삭제 완료');
    await waitUntil(
      () => row(page, 'kvu_alice').count(),
      (count) => count === 0,
      'the row to go',
    );
    assert.equal(onTesthost('getent passwd kvu_alice || echo gone').trim(), 'gone');
    assert.equal(onTesthost('test -e /home/kvu_alice && echo kept || echo removed').trim(), 'removed');

    // A home another account shares stays.
    onTesthost(
      'useradd -m -d /home/kvu_team -s /bin/bash kvu_dave && useradd -M -d /home/kvu_team -s /bin/bash kvu_erin && touch /home/kvu_team/shared-file',
    );
    await page.getByTestId('users-refresh').click();
    await row(page, 'kvu_dave').getByTestId('users-delete').click();
    await row(page, 'kvu_dave').getByTestId('users-delete-yes').click();
    assert.match(await noticeWith(page, 'kvu_dave 계정 삭제'), /^✓ kvu_dave 계정 삭제 완료 \(홈 디렉토리 \/home\/kvu_team /);
    assert.equal(onTesthost('getent passwd kvu_dave || echo gone').trim(), 'gone');
    assert.equal(onTesthost('test -e /home/kvu_team/shared-file && echo kept').trim(), 'kept');

    // No password ever stood in a command text or sudo's log.
    const recorded = readFileSync(testhost.TESTHOST_COMMAND_LOG, 'utf8');
    const sudoLog = readFileSync(testhost.SSHD_SUDO_LOG, 'utf8');
    assert.match(recorded, /chpasswd < "\$KOVRANE_CHPASSWD"/);
    for (const secret of [FIRST_PASSWORD, SECOND_PASSWORD, 'bob pw', '한국어 비밀', '둘째']) {
      assert.ok(!recorded.includes(secret), `a password is in a command text: ${secret}`);
      assert.ok(!sudoLog.includes(secret), `a password is in sudo's log: ${secret}`);
    }
  },
);
