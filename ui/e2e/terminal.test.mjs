// The terminal workspace against the real core and the test sshd: the
// automatic tab, Korean text both ways, tabs that survive page changes,
// snippets in run mode, a fresh tab after closing the last one, the red
// failure and disconnect lines, and sessions closed with their tabs.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { connect, needsSshd, openPage, passwordServer, serverEntry, shot, uiForTests, waitUntil, watchRequests } from './support.mjs';

const ui = uiForTests();

// With WebGL the widget draws its rows into a canvas. Without it, the widget
// falls back to its DOM renderer, whose rows the test can read as text.
function withoutWebgl(page) {
  return page.addInitScript(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' || kind === 'webgl' ? null : getContext.call(this, kind, ...rest);
    };
  });
}

/**
 * A fresh UI whose requests (`sent`) and terminal output bytes (`output`) are
 * recorded; without WebGL unless asked for.
 */
async function openUi({ webgl = false, ...options }) {
  const traffic = { sent: [], output: [] };
  const page = await ui().newPage({
    ...options,
    beforeLoad: async (fresh) => {
      if (!webgl) await withoutWebgl(fresh);
      traffic.sent = watchRequests(fresh);
      fresh.on('websocket', (socket) => {
        socket.on('framereceived', ({ payload }) => {
          const message = JSON.parse(String(payload));
          if (typeof message.event === 'string' && message.event.startsWith('pty-output-')) {
            traffic.output.push(Buffer.from(message.payload, 'base64'));
          }
        });
      });
    },
  });
  return { page, traffic, received: () => Buffer.concat(traffic.output).toString('utf8') };
}

const tabs = (page) => page.getByTestId('terminal-tab');
const activeWidget = (page) => page.locator('[data-testid="terminal-widget"].active');

/** The visible rows of the active terminal, one line each. */
function screenText(page) {
  return activeWidget(page).evaluate((widget) =>
    [...widget.querySelectorAll('.xterm-rows > div')].map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd()).join('\n'),
  );
}

function waitForScreen(page, predicate, what) {
  return waitUntil(() => screenText(page), predicate, `the terminal showing ${what}`, 150);
}

const linesOf = (text) => text.split('\n').map((line) => line.trim());
const showsLine = (line) => (text) => linesOf(text).includes(line);
const showsPrompt = (text) => /[$#]$/m.test(text);

async function typeLine(page, text) {
  await activeWidget(page).click();
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

// The test host, like a minimal server, sets no locale: its readline would
// take UTF-8 bytes for meta keys. A UTF-8 locale first, then a clean screen.
const UTF8_SHELL = 'export LC_ALL=C.UTF-8; clear';
const cleared = (text) => !text.includes('LC_ALL') && /^\S+@\S+:\S*[$#]$/.test(text.split('\n')[0]);

async function openTerminal(page, serverId) {
  await connect(page, serverId);
  await openPage(page, 'terminal');
  await tabs(page).first().waitFor();
  await waitForScreen(page, showsPrompt, 'a prompt');
  await typeLine(page, UTF8_SHELL);
  await waitForScreen(page, cleared, 'a cleared screen');
}

const base64Text = (data) => Buffer.from(data, 'base64').toString('utf8');

test('a tab opens by itself, Korean text goes both ways, and the tab survives a page change', needsSshd(), async () => {
  const { page, traffic } = await openUi({ servers: [passwordServer('t1', { name: 'Terminal host' })] });
  const { sent } = traffic;
  await openTerminal(page, 't1');
  assert.equal(await tabs(page).count(), 1);
  assert.equal(await tabs(page).first().innerText(), 'Terminal host');

  const open = sent.find((message) => message.cmd === 'pty_open');
  const sessionId = await tabs(page).first().getAttribute('data-session-id');
  assert.match(sessionId, /^pty-[0-9a-z]+$/);
  assert.equal(open.args.sessionId, sessionId);
  assert.equal(open.args.config.id, 't1');
  assert.ok(open.args.cols > 80 && open.args.rows > 20, `the widget was fitted before opening: ${open.args.cols}x${open.args.rows}`);

  const writesBefore = sent.filter((message) => message.cmd === 'pty_write').length;
  await typeLine(page, 'echo 안녕하세요 $((6*7))');
  await waitForScreen(page, showsLine('안녕하세요 42'), '"안녕하세요 42"');
  // What went out is the UTF-8 of the typed text, one write per input event.
  const writes = sent
    .filter((message) => message.cmd === 'pty_write')
    .slice(writesBefore)
    .map((message) => base64Text(message.args.data));
  assert.deepEqual(writes, [...'echo 안녕하세요 $((6*7))', '\r']);
  await shot(page, 'terminal-output');

  await openPage(page, 'dashboard');
  await page.getByTestId('terminal-workspace').waitFor({ state: 'hidden' });
  await openPage(page, 'terminal');
  assert.equal(await tabs(page).count(), 1);
  assert.equal(await tabs(page).first().getAttribute('data-session-id'), sessionId);
  assert.ok(showsLine('안녕하세요 42')(await screenText(page)), 'the output was lost with the page change');

  // The same session still answers after the round trip.
  await typeLine(page, 'echo back $((40+2))');
  await waitForScreen(page, showsLine('back 42'), '"back 42"');

  // A character whose bytes arrive in two output events is still one character.
  await typeLine(page, "printf '\\354\\225'; sleep 0.5; printf '\\210 split\\n'");
  await waitForScreen(page, showsLine('안 split'), '"안 split"');
  assert.ok(
    traffic.output.some((chunk) => chunk.length >= 2 && chunk[chunk.length - 2] === 0xec && chunk[chunk.length - 1] === 0x95),
    'the character never arrived split',
  );
  assert.equal(sent.filter((message) => message.cmd === 'pty_open').length, 1);
});

test('snippets run in run mode, and closing the only tab opens a fresh one', needsSshd(), async () => {
  const { page, traffic } = await openUi({ servers: [passwordServer('t2', { name: 'Snippet host' })] });
  const { sent } = traffic;
  await openTerminal(page, 't2');
  const panel = page.getByTestId('snippets-panel');

  // With no favourites the list holds the first 25 snippets.
  assert.equal(await panel.getByTestId('snippet-row').count(), 25);

  // An own snippet through the add form.
  await panel.getByTitle('추가').click();
  await panel.getByLabel('이름').fill('  인사 ');
  await panel.getByLabel('명령어').fill('echo 스니펫 $((20+22))');
  await panel.getByRole('button', { name: '저장' }).click();
  await panel.getByTestId('snippet-form').waitFor({ state: 'detached' });

  await panel.getByTestId('snippets-search').fill('스니펫');
  const row = panel.locator('[data-testid="snippet-row"]', { hasText: '인사' });
  assert.equal(await panel.getByTestId('snippet-row').count(), 1);

  // Paste mode (the default) puts the text on the command line without running it.
  assert.equal(await panel.getByTestId('snippets-mode').innerText(), '📋 붙여넣기');
  await row.click();
  await waitForScreen(page, (text) => text.includes('echo 스니펫 $((20+22))'), 'the pasted snippet');
  assert.ok(!showsLine('스니펫 42')(await screenText(page)), 'a pasted snippet ran');
  await page.keyboard.press('Control+U'); // clear the pasted line

  await panel.getByTestId('snippets-mode').click();
  assert.equal(await panel.getByTestId('snippets-mode').innerText(), '▶ 실행');
  assert.equal(await panel.getByTestId('snippets-mode').getAttribute('title'), '클릭→실행');
  assert.equal(await page.evaluate(() => localStorage.getItem('kovrane-snip-exec')), 'true');
  await row.click();
  await waitForScreen(page, showsLine('스니펫 42'), 'the snippet output "스니펫 42"');
  const snippetWrites = sent
    .filter((message) => message.cmd === 'pty_write')
    .map((message) => base64Text(message.args.data))
    .filter((text) => text.startsWith('echo 스니펫'));
  assert.deepEqual(snippetWrites, ['echo 스니펫 $((20+22))', 'echo 스니펫 $((20+22))\n']);

  // A root snippet sends "sudo " in front, and the star keeps it as a favourite.
  await panel.getByTestId('snippets-search').fill('');
  const hostname = panel.locator('[data-snippet-id="s8"]');
  await hostname.getByTitle('즐겨찾기').click();
  assert.equal(await page.evaluate(() => localStorage.getItem('kovrane-snip-fav')), '["s8"]');
  assert.equal(await panel.getByTestId('snippet-row').count(), 1);
  await shot(page, 'terminal-snippets');

  // Closing the only tab while connected opens a new tab with a new session.
  const firstSession = await tabs(page).first().getAttribute('data-session-id');
  await tabs(page).first().getByTestId('terminal-tab-close').click();
  await page.locator(`[data-testid="terminal-tab"]:not([data-session-id="${firstSession}"])`).waitFor();
  assert.equal(await tabs(page).count(), 1);
  await waitForScreen(page, showsPrompt, 'a prompt in the new tab');
  const closes = sent.filter((message) => message.cmd === 'pty_close').map((message) => message.args.sessionId);
  assert.deepEqual(closes, [firstSession]);

  // A new tab from the menu; closing the active one of three activates the last.
  await page.getByTitle('새 터미널').click();
  await page
    .getByTestId('terminal-new-menu')
    .getByRole('button', { name: /Snippet host/ })
    .click();
  await page.getByTitle('새 터미널').click();
  await page
    .getByTestId('terminal-new-menu')
    .getByRole('button', { name: /Snippet host/ })
    .click();
  assert.equal(await tabs(page).count(), 3);
  const ids = await tabs(page).evaluateAll((elements) => elements.map((element) => element.dataset.sessionId));
  await tabs(page).nth(1).click();
  await tabs(page).nth(1).getByTestId('terminal-tab-close').click();
  assert.equal(await tabs(page).count(), 2);
  assert.equal(await page.locator('[data-testid="terminal-tab"][aria-selected="true"]').getAttribute('data-session-id'), ids[2]);
});

test('the empty state, the menus, the settings and a red line for a failed open', needsSshd(), async () => {
  const good = passwordServer('t3', { name: 'Good host' });
  const { page } = await openUi({
    servers: [good],
    settings: { sidebarWidth: 200 },
    storage: { 'kovrane-term': '{"font":"","fontSize":0,"theme":"nord"}', 'kovrane-snip-w': 'abc' },
  });
  // Before any connection: the empty state and "연결된 서버 없음".
  await openPage(page, 'terminal');
  const workspace = page.getByTestId('terminal-workspace');
  await workspace.getByText('+ 버튼으로 서버에 연결').waitFor();
  assert.equal(await tabs(page).count(), 0);
  assert.equal(await page.evaluate(() => localStorage.getItem('kovrane-snip-w')), '260');
  await page.getByTitle('새 터미널').click();
  assert.equal(await page.getByTestId('terminal-new-menu').innerText(), '연결된 서버 없음');
  await shot(page, 'terminal-empty');
  // A click outside any menu closes it.
  await workspace.getByText('+ 버튼으로 서버에 연결').click();
  await page.getByTestId('terminal-new-menu').waitFor({ state: 'detached' });

  // The settings menu: size with the plus button, and the scheme.
  await page.getByTitle('설정').first().click();
  const menu = page.getByTestId('terminal-settings-menu');
  assert.equal(await menu.getByText(/^크기/).innerText(), '크기 (13px)');
  await menu
    .getByRole('button')
    .filter({ has: page.locator('svg.lucide-plus') })
    .click();
  assert.equal(await menu.getByText(/^크기/).innerText(), '크기 (14px)');
  await menu.locator('[data-scheme="dracula"]').click();
  assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('kovrane-term'))), {
    font: 'Cascadia Code',
    fontSize: 14,
    theme: 'dracula',
  });
  await shot(page, 'terminal-settings');
  await page.getByTitle('설정').first().click();
  await page.getByTestId('terminal-settings-menu').waitFor({ state: 'detached' });

  // Connected: the tab opens by itself in the chosen scheme and size.
  await connect(page, 't3');
  await openPage(page, 'terminal');
  await waitForScreen(page, showsPrompt, 'a prompt');
  const look = await activeWidget(page).evaluate((widget) => {
    const rows = widget.querySelector('.xterm-rows');
    return { color: getComputedStyle(rows).color, fontSize: getComputedStyle(rows).fontSize };
  });
  assert.deepEqual(look, { color: 'rgb(248, 248, 242)', fontSize: '14px' });

  // A change in the menu restyles the open tab at once.
  await page.getByTitle('설정').first().click();
  await page.getByTestId('terminal-settings-menu').locator('[data-scheme="nord"]').click();
  await page.getByTestId('terminal-settings-menu').getByRole('combobox').selectOption('D2Coding');
  const restyled = await activeWidget(page).evaluate((widget) => {
    const rows = widget.querySelector('.xterm-rows');
    return { color: getComputedStyle(rows).color, font: getComputedStyle(rows).fontFamily };
  });
  assert.deepEqual(restyled, { color: 'rgb(216, 222, 233)', font: 'D2Coding, Consolas, monospace' });
  assert.equal(await page.evaluate(() => localStorage.getItem('kovrane-term')), '{"font":"D2Coding","fontSize":14,"theme":"nord"}');
  await workspace.getByTestId('terminal-widget').first().click();
  await page.getByTestId('terminal-settings-menu').waitFor({ state: 'detached' });

  // The server now points at a closed port: a new tab fails with the red line and stays.
  await serverEntry(page, 't3').click({ button: 'right' });
  await page.getByTestId('server-menu').getByRole('menuitem', { name: '서버 수정' }).click();
  await page.getByLabel('포트', { exact: true }).fill('1');
  await page.getByRole('button', { name: '수정' }).click();
  await page.getByTestId('server-editor').waitFor({ state: 'detached' });
  await openPage(page, 'terminal');
  await page.getByTitle('새 터미널').click();
  await page
    .getByTestId('terminal-new-menu')
    .getByRole('button', { name: /Good host/ })
    .click();
  assert.equal(await tabs(page).count(), 2);
  const failure = await waitForScreen(page, (text) => text.includes('연결 실패: '), 'the failure line');
  assert.match(failure, /연결 실패: connect error: .+/);
  const red = await activeWidget(page).evaluate((widget) => {
    const span = [...widget.querySelectorAll('.xterm-rows span')].find((element) => element.textContent.includes('connect error'));
    return span ? getComputedStyle(span).color : null;
  });
  assert.equal(red, 'rgb(191, 97, 106)', 'the failure line is not in the scheme red');
  await shot(page, 'terminal-failed');
});

test('a write to a session whose shell has ended marks the tab disconnected', needsSshd(), async () => {
  const { page } = await openUi({ servers: [passwordServer('t4', { name: 'Exit host' })] });
  await openTerminal(page, 't4');
  await typeLine(page, 'exit');
  await waitForScreen(page, showsLine('logout'), 'the shell ending');
  // Nothing announces the end of the session: the first write that fails does.
  const warning = '⚠ 연결이 끊어졌습니다. 탭을 닫고 다시 연결하세요.';
  for (let i = 0; i < 50 && !(await screenText(page)).includes(warning); i++) {
    await page.keyboard.type('x');
    await page.waitForTimeout(100);
  }
  await waitForScreen(page, (text) => text.includes(warning), 'the disconnect line');
  await page.locator('[data-testid="terminal-tab"][data-disconnected="true"]').waitFor();
  assert.equal(await tabs(page).first().innerText(), 'Exit host ✕');
  await shot(page, 'terminal-disconnected');
});

test('with WebGL the widget draws on canvases, and every session closes when the page goes away', needsSshd(), async () => {
  const { page, traffic, received } = await openUi({ webgl: true, servers: [passwordServer('t5', { name: 'WebGL host' })] });
  const { sent } = traffic;
  await connect(page, 't5');
  await openPage(page, 'terminal');
  await tabs(page).first().waitFor();
  await activeWidget(page).locator('canvas').first().waitFor();
  assert.equal(await activeWidget(page).locator('.xterm-rows').count(), 0, 'the DOM renderer drew instead of WebGL');
  await waitFor(() => /[$#] $/.test(received()), 'a prompt');
  await typeLine(page, UTF8_SHELL);
  // eslint-disable-next-line no-control-regex -- the escape that clears the terminal is what the test waits for
  await waitFor(() => /\x1b\[2J[^]*[$#] $/.test(received()), 'a cleared screen');
  await typeLine(page, 'for i in $(seq 1 3000); do echo "줄 $i 안녕하세요 — the quick brown fox"; done; echo 끝$((1+1))');
  await waitFor(() => received().includes('\r\n끝2\r\n'), 'the end of a long output');
  await shot(page, 'terminal-webgl');

  const sessionId = await tabs(page).first().getAttribute('data-session-id');
  await page.close({ runBeforeUnload: true });
  await waitFor(
    () => sent.some((message) => message.cmd === 'pty_close' && message.args.sessionId === sessionId),
    'pty_close on page close',
  );
});

function waitFor(predicate, what) {
  return waitUntil(predicate, Boolean, what, 200);
}
