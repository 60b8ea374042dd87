// The built UI in Debian's Chromium, served by the relay (so the page's own
// policy, connect-src 'self', admits the relay socket): the start-up
// placeholder, then the React root, then the start-up command through the
// relay to the real core.
//   npm run build && KOVRANE_BRIDGE=... node --test e2e/
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startRelay } from '../relay/startRelay.mjs';

const uiRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const dist = path.join(uiRoot, 'dist');
const shots = path.join(uiRoot, 'test-results');
const bridgePath = process.env.KOVRANE_BRIDGE ?? path.resolve(uiRoot, '../build/bin/kovrane-bridge');

// Never a downloaded browser: Debian's, with the network-quiet flags this machine needs.
const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';
const FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-quic',
];

let relay;
let browser;
let dataDir;

before(async () => {
  assert.ok(existsSync(path.join(dist, 'index.html')), 'ui/dist is missing: run npm run build first');
  assert.ok(existsSync(bridgePath), `kovrane-bridge not found at ${bridgePath}`);
  mkdirSync(shots, { recursive: true });
  dataDir = mkdtempSync(path.join(os.tmpdir(), 'kovrane-e2e-'));
  relay = await startRelay({ bridgePath, dataDir, staticDir: dist });
  browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: FLAGS });
});

after(async () => {
  await browser?.close();
  await relay?.stop();
  if (dataDir) rmSync(dataDir, { recursive: true, force: true });
});

test('shows the placeholder, then the shell, then sends the close-to-tray flag through the relay', { timeout: 60_000 }, async () => {
  const page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page: ${error.message}`));
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      console.error(`policy refused ${event.blockedURI} (${event.violatedDirective})`);
    });
  });

  const sent = [];
  const received = [];
  page.on('websocket', (socket) => {
    socket.on('framesent', (frame) => sent.push(JSON.parse(String(frame.payload))));
    socket.on('framereceived', (frame) => received.push(JSON.parse(String(frame.payload))));
  });

  // Hold the script back so that the document alone is on screen.
  let release;
  const released = new Promise((resolve) => (release = resolve));
  await page.route('**/assets/*.js', async (route) => {
    await released;
    await route.continue();
  });

  await page.goto(relay.pageUrl, { waitUntil: 'commit' });
  const splash = page.locator('#splash');
  await splash.waitFor({ state: 'visible' });
  assert.equal(await splash.innerText(), 'Kovrane');
  // The element is on screen before its style sheet has arrived; measure the styled one.
  await page.waitForFunction(() => [...document.querySelectorAll('link[rel="stylesheet"]')].every((link) => link.sheet));
  const look = await page.evaluate(() => {
    const style = (selector) => getComputedStyle(document.querySelector(selector));
    return {
      page: style('#splash').backgroundColor,
      name: style('.splash-name').color,
      mark: style('.splash-mark').backgroundImage,
      size: style('.splash-mark').width,
    };
  });
  assert.deepEqual(look, {
    page: 'rgb(11, 13, 19)',
    name: 'rgb(99, 105, 130)',
    mark: 'linear-gradient(135deg, rgb(99, 102, 241), rgb(167, 139, 250))',
    size: '32px',
  });
  assert.equal(await page.locator('#root').innerHTML(), '');
  // The built document never lets the page open a socket elsewhere.
  const policy = await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute('content');
  assert.match(policy, /connect-src 'self';/);
  assert.doesNotMatch(policy, /ws:/);
  await page.screenshot({ path: path.join(shots, 'startup-placeholder.png') });

  release();
  await page.getByTestId('app-root').waitFor({ state: 'visible' });
  assert.equal(await splash.count(), 0);

  const answered = async () => {
    for (;;) {
      const request = sent.find((message) => message.cmd === 'set_close_to_tray');
      const answer = request && received.find((message) => message.id === request.id);
      if (answer) return { request, answer };
      await page.waitForTimeout(50);
    }
  };
  const { request, answer } = await answered();
  assert.deepEqual(request.args, { enabled: true });
  assert.deepEqual(answer, { id: request.id, ok: null });
  // Only the desktop program has a window to show.
  assert.equal(
    sent.some((message) => message.cmd === 'show_main_window'),
    false,
  );

  await page.screenshot({ path: path.join(shots, 'startup-shell.png') });
  assert.deepEqual(problems, []);
});
