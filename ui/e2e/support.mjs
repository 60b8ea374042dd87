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

  async function newPage({ servers, settings, userSnippets, storage, viewport, beforeLoad } = {}) {
    const context = await browser.newContext({ viewport: viewport ?? { width: 1400, height: 900 }, acceptDownloads: true });
    const page = await context.newPage();
    page.on('pageerror', (error) => problems.push(`page: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(`console: ${message.text()}`);
    });
    await page.addInitScript(() => {
      document.addEventListener('securitypolicyviolation', (event) => {
        console.error(`policy refused ${event.blockedURI} (${event.violatedDirective})`);
      });
    });
    await beforeLoad?.(page);
    // The first load only gives the origin its storage; the second starts the UI on it.
    await page.goto(relay.pageUrl);
    await page.getByTestId('app-root').waitFor();
    const items = { ...(storage ?? {}) };
    if (servers || settings || userSnippets) {
      items['kovrane-data'] = JSON.stringify({ servers: servers ?? [], settings: settings ?? {}, userSnippets: userSnippets ?? [] });
    }
    await page.evaluate((entries) => {
      localStorage.clear();
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, items);
    await page.reload();
    await page.getByTestId('app-root').waitFor();
    return page;
  }

  async function stop() {
    await browser.close();
    await relay.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }

  return { relay, browser, newPage, stop, problems };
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

/** Message boxes and confirmations in the browser are window.alert/confirm: records them and answers. */
export function answerDialogs(page, answer = true) {
  const seen = [];
  page.on('dialog', async (dialog) => {
    seen.push({ type: dialog.type(), message: dialog.message() });
    if (dialog.type() === 'confirm') {
      const ok = typeof answer === 'function' ? answer(dialog.message()) : answer;
      await (ok ? dialog.accept() : dialog.dismiss());
    } else if (dialog.type() === 'prompt') {
      await dialog.dismiss();
    } else {
      await dialog.accept();
    }
  });
  return seen;
}
