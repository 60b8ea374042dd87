// The Monitoring page against the real core and the test sshd: the charts
// gain points on the 3 s refresh without being re-created, the panels show
// the host's processes, ports, login and fixed services, the charts follow
// the window's width, a refresh that is still running makes the ticks skip
// it, and the kill button ends a process after its confirmation (and sends
// nothing when it is cancelled), while the rows under the pointer hold still.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  answerDialogs,
  callBesideThePage,
  connect,
  needsSshd,
  openPage,
  passwordServer,
  shot,
  sshd,
  startUi,
  waitUntil,
  watchRequests,
} from './support.mjs';

let ui;
let askpassDir;
before(async () => {
  ui = await startUi();
  // ssh reads the login password from this program, so it never stands on a command line.
  askpassDir = mkdtempSync(path.join(os.tmpdir(), 'kovrane-mon-askpass-'));
  writeFileSync(path.join(askpassDir, 'askpass'), '#!/bin/sh\nprintf "%s\\n" "$KVT_SECRET"\n');
  chmodSync(path.join(askpassDir, 'askpass'), 0o700);
});
after(async () => {
  await ui?.stop();
  if (askpassDir) rmSync(askpassDir, { recursive: true, force: true });
  assert.deepEqual(ui?.problems ?? [], []);
});

/** Runs a command on the test host as the page's login user, through OpenSSH. */
function sshAsLoginUser(command) {
  return execFileSync(
    'setsid',
    [
      '-w',
      'ssh',
      '-p',
      sshd.SSHD_PORT,
      '-o',
      `UserKnownHostsFile=${sshd.SSHD_KNOWN_HOSTS}`,
      '-o',
      'StrictHostKeyChecking=yes',
      '-o',
      'PreferredAuthentications=password',
      '-o',
      'PubkeyAuthentication=no',
      '-o',
      'NumberOfPasswordPrompts=1',
      `${sshd.SUDO_USER}@${sshd.SSHD_HOST}`,
      command,
    ],
    {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'pipe'],
      env: {
        ...process.env,
        KVT_SECRET: sshd.SUDO_PASSWORD,
        SSH_ASKPASS: path.join(askpassDir, 'askpass'),
        SSH_ASKPASS_REQUIRE: 'force',
        DISPLAY: 'none',
      },
    },
  ).trim();
}

const pointsOf = (text) => Number(/(\d+) 포인트/.exec(text)?.[1] ?? -1);

test('charts, panels and the footer fill from the test host and keep their charts', needsSshd(180_000), async () => {
  let sent = [];
  const page = await ui.newPage({
    servers: [passwordServer('mon1', { name: 'Monitor host' })],
    beforeLoad: (p) => (sent = watchRequests(p)),
  });
  await openPage(page, 'monitoring');
  assert.equal(await page.getByTestId('not-connected').innerText(), '서버에 연결하세요');

  await connect(page, 'mon1');
  await openPage(page, 'monitoring');
  await page.getByTestId('monitoring-page').waitFor();
  const charts = page.getByTestId('mon-chart');
  assert.equal(await charts.count(), 4);
  const titles = await charts.locator('.mon-chart-title').allInnerTexts();
  assert.deepEqual(titles, ['CPU', '메모리', '로드', '네트워크']);

  const footer = page.getByTestId('mon-footer-points');
  await waitUntil(
    () => footer.innerText(),
    (text) => pointsOf(text) === 1,
    'the first point',
  );
  // Every chart draws on canvases of its own; tag them to see that later samples reuse them.
  await page.evaluate(() =>
    document.querySelectorAll('[data-testid="mon-chart"] canvas').forEach((canvas) => (canvas.dataset.first = '1')),
  );
  assert.equal(await page.locator('[data-testid="mon-chart"] canvas[data-first="1"]').count(), 4);
  await waitUntil(
    () => footer.innerText(),
    (text) => pointsOf(text) >= 3,
    'three points',
  );
  assert.equal(await page.locator('[data-testid="mon-chart"] canvas').count(), 4);
  assert.equal(await page.locator('[data-testid="mon-chart"] canvas[data-first="1"]').count(), 4, 'charts were re-created');
  assert.match(await footer.innerText(), /^up .+ · \d+ 포인트$/);
  assert.equal(
    await page.locator('.mon-footer-right').innerText(),
    [os.hostname(), execFileSync('sh', ['-c', '. /etc/os-release && printf %s "$PRETTY_NAME"'], { encoding: 'utf8' }), os.release()].join(
      ' · ',
    ),
  );
  assert.match(await charts.nth(0).locator('.mon-chart-current').innerText(), /^\d+\.\d%$/);
  assert.match(await charts.nth(2).locator('.mon-chart-current').innerText(), /^\d+\.\d\d$/);
  assert.match(await charts.nth(3).locator('.mon-chart-current').innerText(), /^↓[\d.]+ [KMGT]?B ↑[\d.]+ [KMGT]?B$/);

  // Hovering a chart shows the point's value, two decimals and the unit, under the chart's title.
  const plot = charts.nth(0).locator('.u-over');
  const box = await plot.boundingBox();
  await page.mouse.move(box.x + box.width - 2, box.y + box.height / 2);
  const tip = charts.nth(0).locator('.mon-chart-tip');
  await tip.waitFor();
  assert.match(await tip.innerText(), /^CPU \d\d:\d\d\n\d+\.\d\d%$/);
  await page.mouse.move(0, 0);

  const processes = page.getByTestId('mon-process');
  const rows = await waitUntil(
    () => processes.count(),
    (count) => count > 0,
    'the process list',
  );
  assert.ok(rows <= 20);
  const cpuShares = (await processes.locator('.mon-process-share:nth-child(2)').allInnerTexts()).map(parseFloat);
  assert.deepEqual(
    cpuShares,
    [...cpuShares].sort((a, b) => b - a),
    'ordered by CPU',
  );
  await page.getByRole('button', { name: 'MEM', exact: true }).click();
  const memShares = (await processes.locator('.mon-process-share:nth-child(3)').allInnerTexts()).map(parseFloat);
  assert.deepEqual(
    memShares,
    [...memShares].sort((a, b) => b - a),
    'ordered by memory',
  );

  const sshdPort = page.locator(`[data-testid="mon-ports"] [data-port="${sshd.SSHD_PORT}"]`);
  await waitUntil(
    () => sshdPort.count(),
    (count) => count === 1,
    "the sshd's port",
  );
  assert.match(await sshdPort.innerText(), new RegExp(`^${sshd.SSHD_PORT}\\s+sshd\\s+127\\.0\\.0\\.1$`));
  assert.match(await page.getByTestId('mon-ports').locator('.card-title').innerText(), /열린 포트 \([1-9]\d*\)/);

  // The core's own session is a login on a pseudo-terminal.
  const users = await page.getByTestId('mon-users').innerText();
  assert.match(users, /현재 접속자 \([1-9]\d*\)/);
  assert.ok(users.includes(sshd.SUDO_USER) && users.includes('127.0.0.1'), users);
  // No systemd, Docker or web server on the test host.
  assert.deepEqual(await page.getByTestId('mon-services').locator('.mon-service').allInnerTexts(), [
    'nginx',
    'apache2',
    'mysql',
    'mariadb',
    'sshd',
  ]);
  assert.equal(await page.getByTestId('mon-docker').count(), 0);
  assert.equal(await page.getByTestId('mon-web').locator('.mon-empty').innerText(), '웹 로그 없음\n(nginx/apache 로그 필요)');
  const stats = await page.getByTestId('mon-stat').allInnerTexts();
  assert.deepEqual(
    stats.map((text) => text.split('\n')[0]),
    ['CPU', '메모리', '스왑', '연결', '프로세스', 'SSH 실패', '웹 요청'],
  );
  const ports = /열린 포트 \((\d+)\)/.exec(await page.getByTestId('mon-ports').locator('.card-title').innerText())[1];
  assert.match(stats[4], new RegExp(`^프로세스\\n[1-9]\\d* ${ports}포트$`));
  assert.match(stats[1], /^메모리\n[\d.]+ [KMGT]?B \/ [\d.]+ [KMGT]?B$/);
  // The test host is this machine: no swap reads "없음".
  const swapTotal = Number(/SwapTotal:\s+(\d+)/.exec(readFileSync('/proc/meminfo', 'utf8'))[1]);
  if (swapTotal === 0) assert.equal(stats[2], '스왑\n없음');
  else assert.match(stats[2], /^스왑\n\d+M \/ \d+M$/);
  await shot(page, 'monitoring');

  // Each poller is one request at a time, all for the active server.
  const detail = sent.filter((request) => request.cmd === 'exec_command' && request.args.command.startsWith("echo '::WHO::'"));
  assert.ok(detail.length >= 1 && detail.every((request) => request.args.serverId === 'mon1'));
  assert.ok(sent.some((request) => request.cmd === 'get_ports'));

  // The charts follow their container's width.
  const widthBefore = await charts
    .nth(0)
    .locator('canvas')
    .first()
    .evaluate((canvas) => canvas.getBoundingClientRect().width);
  await page.setViewportSize({ width: 1100, height: 800 });
  await waitUntil(
    () =>
      charts
        .nth(0)
        .locator('canvas')
        .first()
        .evaluate((canvas) => canvas.getBoundingClientRect().width),
    (width) => Math.abs(width - widthBefore) > 20,
    'the chart to resize',
  );
  const plotWidth = await charts
    .nth(0)
    .locator('.mon-chart-plot')
    .evaluate((holder) => holder.clientWidth);
  const canvasWidth = await charts
    .nth(0)
    .locator('canvas')
    .first()
    .evaluate((canvas) => canvas.getBoundingClientRect().width);
  assert.ok(Math.abs(plotWidth - canvasWidth) <= 1, `${canvasWidth} for a holder of ${plotWidth}`);
});

/** Page requests and answers in order, to tell which requests were in flight at once. */
function watchTraffic(page) {
  const events = [];
  page.on('websocket', (socket) => {
    socket.on('framesent', (frame) => events.push({ dir: 'sent', ...JSON.parse(String(frame.payload)) }));
    socket.on('framereceived', (frame) => events.push({ dir: 'answer', id: JSON.parse(String(frame.payload)).id }));
  });
  return events;
}

/** The most requests of one kind that were ever unanswered at the same time. */
function mostInFlight(events, isKind) {
  const open = new Set();
  let most = 0;
  for (const event of events) {
    if (event.dir === 'sent' && isKind(event)) open.add(event.id);
    else if (event.dir === 'answer') open.delete(event.id);
    most = Math.max(most, open.size);
  }
  return most;
}

test('while a refresh is still running, the ticks skip it instead of piling up requests', needsSshd(180_000), async () => {
  let events = [];
  // A server that allows one channel per connection: there the core runs one
  // remote command at a time, so a slow command holds the page's refreshes.
  const oneChannel = passwordServer('mon3', { port: Number(sshd.SSHD_PORT_ONE_CHANNEL) });
  const page = await ui.newPage({ servers: [oneChannel], beforeLoad: (p) => (events = watchTraffic(p)) });
  await connect(page, 'mon3');
  await openPage(page, 'monitoring');
  const footer = page.getByTestId('mon-footer-points');
  await waitUntil(
    () => footer.innerText(),
    (text) => pointsOf(text) >= 1,
    'the first point',
  );
  // From here on only this page polls (the shell's and the Dashboard's status calls are behind us).
  const mine = events.length;

  // A 10 s command holds every refresh of the page for three ticks and more.
  const statusRequests = () => events.filter((event) => event.dir === 'sent' && event.cmd === 'get_server_status').length;
  const before = statusRequests();
  await callBesideThePage(ui.relay, 'exec_command', { serverId: 'mon3', command: 'sleep 10; echo slept' });
  const during = statusRequests() - before;
  const isDetail = (event) => event.cmd === 'exec_command' && event.args.command.startsWith("echo '::WHO::'");
  await waitUntil(
    () => footer.innerText(),
    (text) => pointsOf(text) >= 3,
    'points after the pause',
  );
  // A slow refresh (every fifth tick) in the window as well.
  const slowRefreshDone = () => {
    const polled = events.slice(mine);
    const detail = polled.findIndex((event) => event.dir === 'sent' && isDetail(event));
    return detail >= 0 && polled.slice(detail).some((event) => event.cmd === 'get_ports');
  };
  await waitUntil(async () => slowRefreshDone(), Boolean, 'a slow refresh', 400);
  const polled = events.slice(mine);
  assert.equal(
    mostInFlight(polled, (event) => event.cmd === 'get_server_status'),
    1,
  );
  assert.equal(
    mostInFlight(polled, (event) => event.cmd === 'get_processes'),
    1,
  );
  assert.equal(mostInFlight(polled, isDetail), 1);
  assert.equal(
    mostInFlight(polled, (event) => event.cmd === 'get_ports'),
    1,
  );
  // One fast refresh waited through the pause (plus, at most, the one the pause began in).
  assert.ok(during <= 2, `${during} status requests during a 10 s pause`);
});

test(
  'the kill button ends a process on the host after its confirmation naming it, and the rows hold still under the pointer',
  needsSshd(180_000),
  async () => {
    let sent = [];
    const page = await ui.newPage({ servers: [passwordServer('mon2')], beforeLoad: (p) => (sent = watchRequests(p)) });
    let accept = false;
    const dialogs = answerDialogs(page, () => accept);
    const busyLoop = () => Number(sshAsLoginUser("nohup sh -c 'while :; do :; done' >/dev/null 2>&1 </dev/null & echo $!"));
    // A busy loop ranks near the top by CPU, so it is certainly among the 20 rows.
    const pid = busyLoop();
    assert.ok(pid > 1, `no pid: ${pid}`);
    let latecomer = 0;
    const alive = () => sshAsLoginUser(`kill -0 ${pid} 2>/dev/null && echo alive || echo gone`);
    const shownPids = () => page.getByTestId('mon-process').evaluateAll((rows) => rows.map((row) => Number(row.dataset.pid)));
    const processRequests = () => sent.filter((request) => request.cmd === 'get_processes').length;
    try {
      assert.equal(alive(), 'alive');
      await connect(page, 'mon2');
      await openPage(page, 'monitoring');
      const row = page.locator(`[data-testid="mon-process"][data-pid="${pid}"]`);
      await row.waitFor({ timeout: 30_000 });

      // With the pointer on the list, refreshes change figures but not places:
      // a second busy loop started now does not push in.
      await row.hover();
      const held = await shownPids();
      latecomer = busyLoop();
      const asked = processRequests();
      await waitUntil(
        async () => processRequests(),
        (count) => count >= asked + 2,
        'two more process refreshes',
        200,
      );
      assert.deepEqual(await shownPids(), held);

      const command = await row.locator('.mon-process-command').getAttribute('title');
      assert.match(command, /while/);
      await row.getByTestId('mon-kill').click();
      await waitUntil(
        async () => dialogs.length,
        (count) => count === 1,
        'the confirmation',
      );
      assert.deepEqual(dialogs[0], { type: 'confirm', message: `PID ${pid} 종료?\n${command}` });
      assert.equal(sent.filter((request) => request.cmd === 'kill_process').length, 0, 'a cancelled kill sent a request');
      assert.equal(alive(), 'alive');

      accept = true;
      await row.getByTestId('mon-kill').click();
      await waitUntil(
        async () => alive(),
        (state) => state === 'gone',
        'the end of the process',
        100,
      );
      assert.equal(dialogs.length, 2);
      const kills = sent.filter((request) => request.cmd === 'kill_process');
      assert.deepEqual(
        kills.map((request) => request.args),
        [{ serverId: 'mon2', pid, signal: '15' }],
      );
      // The ended process keeps its place while the pointer is there, dimmed and without its button.
      await page.locator(`[data-testid="mon-process"][data-pid="${pid}"].mon-process-stale`).waitFor({ timeout: 30_000 });
      assert.equal(await row.getByTestId('mon-kill').isDisabled(), true);
      assert.deepEqual(await shownPids(), held);
      await shot(page, 'monitoring-held-after-kill');

      // Once the pointer leaves, the latest order comes in.
      await page.mouse.move(5, 5);
      await row.waitFor({ state: 'detached', timeout: 30_000 });
      await page.locator(`[data-testid="mon-process"][data-pid="${latecomer}"]`).waitFor({ timeout: 30_000 });
    } finally {
      for (const started of [pid, latecomer]) {
        try {
          if (started > 1) process.kill(started, 'SIGKILL');
        } catch {
          // Already gone.
        }
      }
    }
  },
);
