// What the end-to-end tests share: the built UI served by the relay with the
// real core, Debian's Chromium, the private test sshd, and a few steps every
// test takes (seeding storage, connecting a server, opening a page).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';
import { WebSocket } from 'ws';
import { startRelay } from '../relay/startRelay.mjs';

const uiRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const dist = process.env.KOVRANE_UI_DIST ?? path.join(uiRoot, 'dist');
export const shots = path.join(uiRoot, 'test-results');
const bridgePath = process.env.KOVRANE_BRIDGE ?? path.resolve(uiRoot, '../build/bin/kovrane-bridge');
// The core samples connected servers and checks their pending updates on its
// own; the tests turn that off, so that none sees commands it did not send
// (the history's own test turns sampling on again through history_settings_set).
process.env.KOVRANE_HISTORY_SAMPLING ??= 'off';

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

export function readEnvFile(file) {
  const values = {};
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    const at = line.indexOf('=');
    if (at > 0) values[line.slice(0, at)] = line.slice(at + 1);
  }
  return values;
}

/** The test sshd's values (host, port, accounts), or null when none was started. */
export const sshd = process.env.KOVRANE_TEST_SSHD_ENV ? readEnvFile(process.env.KOVRANE_TEST_SSHD_ENV) : null;

/** The test server's values (tests/testhost: a booted Debian 12 with systemd), or null when none was started. */
export const testhost = process.env.KOVRANE_TESTHOST_ENV ? readEnvFile(process.env.KOVRANE_TESTHOST_ENV) : null;

function baseRecord(id, overrides, target = sshd) {
  return {
    id,
    name: `test ${id}`,
    host: target.SSHD_HOST,
    port: Number(target.SSHD_PORT),
    tags: [],
    timeout: 10,
    keepalive: 30,
    db_user: 'root',
    db_password: '',
    db_use_socket: true,
    ...overrides,
  };
}

/** A record that logs in with a password as a user who may use sudo with the same password. */
export function passwordServer(id, overrides = {}) {
  return baseRecord(id, {
    username: sshd.SUDO_USER,
    auth_method: { type: 'Password', password: sshd.SUDO_PASSWORD },
    root_method: { type: 'SudoSame' },
    ...overrides,
  });
}

/** A record for the test server (or another host the harness booted: its env values): kvt_sudo with its password, sudo with the same password. */
export function testhostServer(id, overrides = {}, host = testhost) {
  return baseRecord(
    id,
    {
      username: host.SUDO_USER,
      auth_method: { type: 'Password', password: host.SUDO_PASSWORD },
      root_method: { type: 'SudoSame' },
      ...overrides,
    },
    host,
  );
}

/** Runs a shell command as the root of the test server (or of another host): to set up or check what a test needs; returns its output. */
export function onTesthost(command, host = testhost) {
  const runScript = path.resolve(uiRoot, '../tests/testhost/run.sh');
  // A call that never returns would stop every test (the call blocks the
  // event loop, so no test timeout can fire): it fails after five minutes.
  return execFileSync('bash', [runScript, host.SSHD_DIR, 'sh', '-c', command], { encoding: 'utf8', timeout: 300_000 });
}

/** A record that logs in with the ed25519 key (no root rights). */
export function keyServer(id, overrides = {}) {
  return baseRecord(id, {
    username: sshd.KEY_USER,
    auth_method: { type: 'KeyFile', path: sshd.KEY_ED25519 },
    root_method: { type: 'None' },
    ...overrides,
  });
}

/**
 * Starts the relay (with a fresh core and known-hosts folder) and the browser.
 * `newPage({ servers, settings, userSnippets, storage })` opens the UI with the
 * given records in storage (`beforeLoad(page)` runs before the first load, e.g. to
 * watch the relay socket); page errors and refused policies are collected in `problems`.
 */
export async function startUi() {
  assert.ok(existsSync(path.join(dist, 'index.html')), `${dist}/index.html is missing: build the UI first`);
  assert.ok(existsSync(bridgePath), `kovrane-bridge not found at ${bridgePath}`);
  mkdirSync(shots, { recursive: true });
  const dataDir = mkdtempSync(path.join(os.tmpdir(), 'kovrane-e2e-'));
  const relay = await startRelay({ bridgePath, dataDir, staticDir: dist });
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: FLAGS });
  const problems = [];
  const networkChanges = [];

  async function newPage({ servers, settings, userSnippets, storage, viewport, beforeLoad } = {}) {
    const context = await browser.newContext({ viewport: viewport ?? { width: 1400, height: 900 }, acceptDownloads: true });
    const page = await context.newPage();
    page.on('pageerror', (error) => problems.push(`page: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() !== 'error') return;
      const text = message.text();
      // The machine's network changing (another test starting a test server)
      // aborts loads in flight; the load is tried again (see loadUi), so only
      // that abort is set aside: any other failure still counts.
      if (text.includes(NETWORK_CHANGED)) networkChanges.push(text);
      else problems.push(`console: ${text}`);
    });
    await page.addInitScript(() => {
      document.addEventListener('securitypolicyviolation', (event) => {
        console.error(`policy refused ${event.blockedURI} (${event.violatedDirective})`);
      });
    });
    await watchQuestions(page);
    await beforeLoad?.(page);
    // The first load only gives the origin its storage; the second starts the UI on it.
    await loadUi(page, () => page.goto(relay.pageUrl));
    const items = { ...(storage ?? {}) };
    if (servers || settings || userSnippets) {
      items['kovrane-data'] = JSON.stringify({ servers: servers ?? [], settings: settings ?? {}, userSnippets: userSnippets ?? [] });
    }
    await page.evaluate((entries) => {
      localStorage.clear();
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, items);
    await loadUi(page, () => page.reload());
    return page;
  }

  async function stop() {
    await browser.close();
    await relay.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }

  return { relay, browser, newPage, stop, problems, networkChanges };
}

const NETWORK_CHANGED = 'net::ERR_NETWORK_CHANGED';

/**
 * Loads the UI (`load` is a goto or a reload) until its shell is drawn. A load
 * that the machine's network changing aborted is tried again, up to three
 * times; every other failure fails at once.
 */
async function loadUi(page, load) {
  for (let attempt = 1; ; attempt++) {
    try {
      await load();
      await page.getByTestId('app-root').waitFor();
      return;
    } catch (error) {
      if (attempt >= 3 || !String(error?.message ?? error).includes(NETWORK_CHANGED)) throw error;
    }
  }
}

/**
 * The UI for the tests of one file: started before them, stopped after them;
 * a page error or a refused policy anywhere in the file fails it at the end.
 * Returns a getter, since the UI exists only once the tests run.
 */
export function uiForTests() {
  let ui;
  before(async () => {
    ui = await startUi();
  });
  after(async () => {
    await ui?.stop();
    assert.deepEqual(ui?.problems ?? [], []);
  });
  return () => ui;
}

/** Test options for a test that needs the test sshd. */
export function needsSshd(timeout = 120_000) {
  return { skip: sshd === null ? 'needs KOVRANE_TEST_SSHD_ENV' : false, timeout };
}

/** Test options for a test that needs the test server. */
export function needsTesthost(timeout = 120_000) {
  return { skip: testhost === null ? 'needs KOVRANE_TESTHOST_ENV' : false, timeout };
}

/** Reads until the predicate holds (every 100 ms); fails with what never came. */
export async function waitUntil(read, predicate, what, tries = 300) {
  let value;
  for (let i = 0; i < tries; i++) {
    value = await read();
    if (predicate(value)) return value;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`${what} never came: last ${JSON.stringify(value)}`);
}

/** The stored "kovrane-data" text once `predicate(text)` holds (the store saves 500 ms after a change). */
/** The texts of the program's notices now shown, one per line. */
export const notices = (page) =>
  page
    .getByTestId('notices')
    .allInnerTexts()
    .then((texts) => texts.join('\n'));

/** Waits until a notice holding `text` is shown. */
export const waitNotice = (page, text, tries = 300) =>
  waitUntil(
    () => notices(page),
    (shown) => shown.includes(text),
    `the notice "${text}"`,
    tries,
  );

export function waitForStoredText(page, predicate, what = 'the expected stored data') {
  return waitUntil(
    () => page.evaluate(() => localStorage.getItem('kovrane-data')),
    (text) => text !== null && predicate(text),
    what,
  );
}

/** The same, parsed: `predicate` gets `{ servers, settings, userSnippets }`. */
export async function waitForStored(page, predicate, what) {
  return JSON.parse(await waitForStoredText(page, (text) => predicate(JSON.parse(text)), what));
}

/** Records every request the page sends to the core: `[{ id, cmd, args }]`. */
export function watchRequests(page) {
  const sent = [];
  page.on('websocket', (socket) => {
    socket.on('framesent', (frame) => sent.push(JSON.parse(String(frame.payload))));
  });
  return sent;
}

/** The sidebar entry of a server. */
/** One command to the core as a second client of the relay, beside the page; answers its `ok`. */
export function callBesideThePage(relay, cmd, args) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(relay.url);
    socket.once('error', reject);
    socket.once('open', () => socket.send(JSON.stringify({ id: 'beside', cmd, args })));
    socket.on('message', (data) => {
      const message = JSON.parse(String(data));
      if (message.id !== 'beside') return;
      socket.close();
      if ('err' in message) reject(new Error(message.err));
      else resolve(message.ok);
    });
  });
}

export function serverEntry(page, serverId) {
  return page.locator(`[data-testid="server-entry"][data-server-id="${serverId}"]`);
}

/** Clicks the server's sidebar entry and waits until it shows as connected. */
export async function connect(page, serverId) {
  const entry = serverEntry(page, serverId);
  await entry.click();
  await page.locator(`[data-testid="server-entry"][data-server-id="${serverId}"][data-connected="true"]`).waitFor({ timeout: 20_000 });
}

/** Opens a page through its navigation item. */
export async function openPage(page, pageId) {
  await page.getByTestId(`nav-${pageId}`).click();
}

/** A screenshot under ui/test-results/. */
export async function shot(page, name) {
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
}

// The program's questions and message boxes are its own box in the page (the
// question host); the browser's own boxes remain only for the save-path
// prompt of a plain browser. Each page answers both the same way: unanswered,
// a question is declined and a message box closed, as Playwright does with
// the browser's boxes.
const answerers = new WeakMap();

function decline(type) {
  return type === 'alert';
}

/** Watches for the program's question box on every page; `answerDialogs` says how to answer it. */
async function watchQuestions(page) {
  await page.exposeBinding('__kovraneAnswerQuestion', (_source, type, message) => (answerers.get(page) ?? decline)(type, message));
  await page.addInitScript(() => {
    const handled = new Set();
    const look = async () => {
      const box = document.querySelector('[data-testid="question"]');
      const id = box?.getAttribute('data-question');
      if (!box || handled.has(id)) return;
      handled.add(id);
      const type = box.getAttribute('data-kind');
      const message = box.querySelector('[data-testid="question-text"]')?.textContent ?? '';
      const reply = await window.__kovraneAnswerQuestion(type, message);
      if (type === 'prompt' && typeof reply === 'string') {
        const input = box.querySelector('[data-testid="question-input"]');
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, reply);
        input.dispatchEvent(new Event('input', { bubbles: true }));
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      const yes = type === 'alert' || (type === 'prompt' ? typeof reply === 'string' : reply === true);
      box.querySelector(`[data-testid="question-${yes ? 'ok' : 'cancel'}"]`)?.click();
    };
    new MutationObserver(() => void look()).observe(document, { childList: true, subtree: true });
  });
}

/**
 * Answers the program's questions and message boxes and the browser's own
 * boxes, recording each as `{ type, message }` (type "alert", "confirm" or
 * "prompt"). `answer` is a value or `(message, type) => value`: a confirm is
 * accepted when it is true, a prompt gets a text (or is cancelled by anything
 * else), a message box is closed.
 */
export function answerDialogs(page, answer = true) {
  const seen = [];
  const decide = (type, message) => {
    seen.push({ type, message });
    const given = typeof answer === 'function' ? answer(message, type) : answer;
    if (type === 'prompt') return typeof given === 'string' ? given : null;
    return type === 'alert' || given === true;
  };
  answerers.set(page, decide);
  page.on('dialog', async (dialog) => {
    const reply = decide(dialog.type(), dialog.message());
    if (dialog.type() === 'prompt') await (reply === null ? dialog.dismiss() : dialog.accept(reply));
    else await (reply ? dialog.accept() : dialog.dismiss());
  });
  return seen;
}
