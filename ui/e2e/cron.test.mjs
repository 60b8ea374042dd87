// The Cron page against real crontabs on the test server (a booted Debian 12,
// tests/testhost): the texts, an absent user, add from a preset and from an
// expression (each line kept exactly, installed from a file), a refused
// expression, delete of a line written with tabs, and run-now as www-data.
// Every line made here carries "kvc-" and is removed at the end.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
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

const DROP_OURS = (user) =>
  `if crontab -u ${user} -l >/tmp/kvc-tab 2>/dev/null; then grep -v 'kvc-' /tmp/kvc-tab | crontab -u ${user} -; fi; rm -f /tmp/kvc-tab`;
after(() => {
  if (testhost) onTesthost(`${DROP_OURS('root')}; ${DROP_OURS('www-data')}; rm -f /tmp/kvc-*`);
});

const crontabOf = (user) => onTesthost(`crontab -u ${user} -l 2>/dev/null || true`);
const message = (page) =>
  page
    .getByTestId('cron-message')
    .innerText()
    .catch(() => '');
const waitMessage = (page, expected) =>
  waitUntil(
    () => message(page),
    (text) => text.includes(expected),
    `the message "${expected}"`,
  );
const entryCommands = (page) => page.getByTestId('cron-entry-command').allInnerTexts();

async function openCron(page) {
  await connect(page, 'cron');
  await openPage(page, 'cron');
  await page.getByTestId('cron-page').waitFor();
  await waitUntil(() => page.getByTestId('cron-refresh').isEnabled(), Boolean, 'the first load to end');
}

async function add(page, { preset, expression, command }) {
  if (!(await page.getByTestId('cron-form').isVisible())) await page.getByTestId('cron-add-open').click();
  if (preset) {
    await page.getByTestId('cron-mode-simple').click();
    await page.getByTestId(`cron-preset-${preset}`).click();
  } else {
    await page.getByTestId('cron-mode-advanced').click();
    await page.getByTestId('cron-expression').fill(expression);
  }
  await page.getByTestId('cron-command').fill(command);
  await page.getByTestId('cron-add').click();
}

async function chooseUser(page, user) {
  await page.getByTestId('cron-user').selectOption(user);
  await waitUntil(() => page.getByTestId('cron-refresh').isEnabled(), Boolean, `${user}'s crontab to load`);
}

test(
  "texts, the server's accounts and system crontabs, add from a preset and an expression, a refused expression",
  needsTesthost(),
  async () => {
    const page = await ui().newPage({ servers: [testhostServer('cron', { name: 'Cron host' })] });
    await openPage(page, 'cron');
    assert.equal(await page.getByTestId('not-connected').innerText(), '서버에 연결하세요');
    await openCron(page);

    assert.equal(await page.locator('.page-title').innerText(), '크론잡 관리');
    // The server's own accounts (root, www-data and UID 1000 and up), none made up.
    const accounts = onTesthost(`getent passwd | awk -F: '$3 >= 1000 && $3 != 65534 {print $1}'`).trim().split('\n');
    assert.deepEqual(await page.getByTestId('cron-user').locator('option').allInnerTexts(), ['root', 'www-data', ...accounts]);
    assert.ok(accounts.includes(testhost.SUDO_USER), 'the login user is offered');
    // Debian's system crontabs, read only, each under its file name with the account its lines run as.
    const systemFiles = await page.getByTestId('cron-system-file').evaluateAll((files) => files.map((file) => file.dataset.file));
    assert.equal(systemFiles[0], '/etc/crontab');
    assert.match(
      await page.getByTestId('cron-system').innerText(),
      /\/etc\/crontab[\s\S]*root[\s\S]*run-parts --report \/etc\/cron\.hourly/,
    );
    assert.equal(await page.getByTestId('cron-system').getByRole('button').count(), 0);

    // A preset, with a command that echo under sh would rewrite ("\t", "\c") and quotes.
    const presetCommand = `printf '%s\\n' 'kvc-preset\\tx\\c' "$HOME" >/dev/null`;
    await page.getByTestId('cron-add-open').click();
    assert.deepEqual(await page.locator('.cron-presets button').allInnerTexts(), [
      '매 분',
      '매 5분',
      '매 시간',
      '매일 03:00',
      '매일 00:00',
      '매주 일요일 02:00',
      '매월 1일 00:00',
    ]);
    assert.equal(await page.getByTestId('cron-command').getAttribute('placeholder'), '실행할 명령어 (예: /backup/db-backup.sh)');
    await add(page, { preset: 'every-hour', command: presetCommand });
    assert.equal(await waitMessage(page, '추가'), `✓ 크론잡 추가 완료: 0 * * * * ${presetCommand}`);
    assert.ok(crontabOf('root').split('\n').includes(`0 * * * * ${presetCommand}`), 'the line is in the crontab exactly as typed');
    await waitUntil(
      () => entryCommands(page),
      (all) => all.includes(presetCommand),
      'the new entry in the list',
    );
    assert.ok((await page.getByTestId('cron-list').innerText()).includes('매 시간 0분'));

    // An expression that is not five valid fields is refused before anything is sent.
    await add(page, { expression: '0 24 * * *', command: 'true # kvc-bad' });
    assert.equal(await waitMessage(page, '실패'), '✕ 크론잡 추가 실패: 크론 일정 형식이 올바르지 않습니다 (분 시 일 월 요일)');
    assert.ok(!crontabOf('root').includes('kvc-bad'));

    // An expression for www-data.
    await chooseUser(page, 'www-data');
    await add(page, { expression: '15 4 * * 1-5', command: 'id -u # kvc-www' });
    assert.equal(await waitMessage(page, '추가 완료'), '✓ 크론잡 추가 완료: 15 4 * * 1-5 id -u # kvc-www');
    assert.ok(crontabOf('www-data').split('\n').includes('15 4 * * 1-5 id -u # kvc-www'));
    await waitUntil(
      () => entryCommands(page),
      (all) => all.includes('id -u # kvc-www'),
      'the www-data entry',
    );
    await shot(page, 'cron');
    await page.getByTestId('cron-add-open').click();
    await page.getByTestId('cron-mode-advanced').click();
    await page.setViewportSize({ width: 1000, height: 700 });
    await shot(page, 'cron-1000');

    // The lines reached the server in a file, not in a command text.
    const recorded = readFileSync(testhost.TESTHOST_COMMAND_LOG, 'utf8');
    assert.ok(!recorded.includes('kvc-preset') && !recorded.includes('kvc-www'), 'a crontab line is in a command text');
  },
);

test("run now runs as the crontab's user; delete removes exactly a line written with tabs", needsTesthost(), async () => {
  onTesthost(`(crontab -u www-data -l 2>/dev/null; printf '%s\\n' '30 2 * * 0 id -u # kvc-run') | crontab -u www-data -`);
  onTesthost(`(crontab -l 2>/dev/null; printf '0\\t5\\t*  *\\t*\\techo kvc-tabs\\n0 5 * * * echo kvc-tabs\\n') | crontab -`);
  const page = await ui().newPage({ servers: [testhostServer('cron', { name: 'Cron host' })] });
  const dialogs = answerDialogs(page);
  await openCron(page);

  await chooseUser(page, 'www-data');
  const runEntry = page.getByTestId('cron-entry').filter({ hasText: 'kvc-run' });
  assert.match(await runEntry.innerText(), /매주 일요일 2:30/);
  await runEntry.getByTestId('cron-run').click();
  assert.equal(await waitMessage(page, '실행'), '✓ 실행 완료: 33', "www-data's entry ran as www-data, not as root");
  // The entry's command (it may hold a password) went in a file, not in the command text.
  assert.ok(!readFileSync(testhost.TESTHOST_COMMAND_LOG, 'utf8').includes('kvc-run'), 'the run-now command is in a command text');

  // Two entries read alike; only the one written with tabs goes.
  await chooseUser(page, 'root');
  const tabbed = page.getByTestId('cron-entry').filter({ hasText: 'kvc-tabs' });
  await waitUntil(
    () => tabbed.count(),
    (count) => count === 2,
    'both kvc-tabs entries',
  );
  await tabbed.first().getByTestId('cron-delete').click();
  assert.equal(await waitMessage(page, '삭제'), '✓ 크론잡 삭제 완료');
  assert.deepEqual(
    dialogs.map((dialog) => dialog.message),
    ['이 크론잡을 삭제하시겠습니까?\n0 5 * * * echo kvc-tabs'],
  );
  const left = crontabOf('root').split('\n');
  assert.ok(!left.includes('0\t5\t*  *\t*\techo kvc-tabs'), 'the tabbed line is gone');
  assert.ok(left.includes('0 5 * * * echo kvc-tabs'), 'the line with single blanks stays');
  await waitUntil(
    () => tabbed.count(),
    (count) => count === 1,
    'the list to show one kvc-tabs entry',
  );
});
