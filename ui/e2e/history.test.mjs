// History and alerts in the browser against the real core and the test server
// (a booted Debian 12, tests/testhost): the core samples the server every few
// seconds, the operator disconnects for a while and connects again, and the
// 1-hour chart draws that stretch as a gap; the Dashboard's spark lines fill
// from the same store; a rule added on the Alerts page raises its alert when
// a small disk is filled past the threshold, the sidebar badges the server,
// and acknowledging the alert takes the badge away.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  callBesideThePage,
  connect,
  needsTesthost,
  onTesthost,
  openPage,
  serverEntry,
  shot,
  testhostServer,
  uiForTests,
  waitUntil,
} from './support.mjs';

const ui = uiForTests();

// Short enough for a lean test; a stretch longer than 2.5 intervals without a sample is a gap.
const INTERVAL = 3;
const MOUNT = '/mnt/kvt-e2e-fill';

const core = (cmd, args) => callBesideThePage(ui().relay, cmd, args);
const now = () => Math.floor(Date.now() / 1000);
const rawCpu = (serverId, from) => core('history_query', { serverId, figure: 'cpu', from, to: now() + 1 });
const samplesSince = async (serverId, from) => (await rawCpu(serverId, from)).points.filter((point) => point[2] !== null).length;

async function showRange(page, label, id) {
  await page.getByTestId('mon-ranges').getByRole('tab', { name: label, exact: true }).click();
  await page.locator(`.mon-charts[data-range="${id}"]`).waitFor();
}

test(
  'a disconnected stretch is a gap in the 1-hour chart; an alert is badged, listed and acknowledged',
  needsTesthost(300_000),
  async () => {
    onTesthost(`umount ${MOUNT} 2>/dev/null; rm -rf ${MOUNT}; true`);
    const page = await ui().newPage({ servers: [testhostServer('his1', { name: 'History host' })] });
    await core('history_settings_set', { settings: { interval: INTERVAL } });
    const started = now();
    await connect(page, 'his1');
    await waitUntil(
      () => samplesSince('his1', started),
      (count) => count >= 3,
      'three samples before the disconnect',
      600,
    );

    // Disconnected for a while: the core keeps no samples of the server then.
    await serverEntry(page, 'his1').click({ button: 'right' });
    await page.getByRole('menuitem', { name: '연결 해제' }).click();
    await page.locator('[data-testid="server-entry"][data-server-id="his1"][data-connected="false"]').waitFor();
    const disconnected = now();
    await waitUntil(now, (time) => time - disconnected >= 4 * INTERVAL, 'a stretch of four intervals', 600);
    await connect(page, 'his1');
    const reconnected = now();
    await waitUntil(
      () => samplesSince('his1', reconnected),
      (count) => count >= 3,
      'three samples after the reconnect',
      600,
    );

    // The core answers the stretch with a gap point inside it; the chart draws it.
    const series = await rawCpu('his1', started);
    const gapInside = series.points.some(
      ([t, low, mean]) => low === null && mean === null && t >= disconnected - INTERVAL && t <= reconnected,
    );
    assert.ok(gapInside, `no gap between ${disconnected} and ${reconnected}: ${JSON.stringify(series.points)}`);
    await openPage(page, 'monitoring');
    await page.getByTestId('monitoring-page').waitFor();
    assert.deepEqual(await page.getByTestId('mon-ranges').getByRole('tab').allInnerTexts(), ['실시간', '1시간', '24시간', '7일', '30일']);
    await showRange(page, '1시간', '1h');
    const cpuChart = page.getByTestId('mon-chart').first();
    await waitUntil(
      () => cpuChart.getAttribute('data-gaps'),
      (gaps) => Number(gaps) >= 1,
      'the gap in the 1-hour CPU chart',
    );
    await shot(page, 'history-monitoring-1h');
    await showRange(page, '24시간', '24h');
    await shot(page, 'history-monitoring-24h');
    await showRange(page, '30일', '30d');
    await shot(page, 'history-monitoring-30d');
    await showRange(page, '실시간', 'live');

    await openPage(page, 'dashboard');
    await page.getByTestId('dash-spark-cpu').waitFor({ timeout: 30_000 });
    assert.ok((await page.getByTestId('dash-spark-cpu').locator('path').count()) >= 1);
    await shot(page, 'history-dashboard');

    // A rule for this server: the small disk at or above 90 % at once.
    await openPage(page, 'alerts');
    await page.getByTestId('alerts-page').waitFor();
    const form = page.getByTestId('alerts-rule-form');
    await form.getByLabel('종류').selectOption('disk');
    await form.getByLabel('임계값(%)').fill('90');
    await form.getByLabel('지속 시간(분)').fill('0');
    await form.getByLabel('마운트 지점').fill(MOUNT);
    await form.getByLabel('현재 서버만').check();
    await form.getByRole('button', { name: '규칙 추가' }).click();
    await page
      .getByTestId('alert-rule')
      .filter({ hasText: `디스크 사용률 (${MOUNT}) ≥ 90%` })
      .waitFor();

    const badge = serverEntry(page, 'his1').getByTestId('server-alert-badge');
    assert.equal(await badge.count(), 0);
    onTesthost(
      `mkdir -p ${MOUNT} && mount -t tmpfs -o size=4m tmpfs ${MOUNT} && dd if=/dev/zero of=${MOUNT}/blob bs=64k count=62 2>/dev/null`,
    );
    try {
      const row = page.getByTestId('alerts-open').getByTestId('alert-row');
      await row.first().waitFor({ timeout: 60_000 });
      assert.equal(await row.count(), 1);
      assert.match(await row.locator('.alr-title').innerText(), new RegExp(`^디스크 사용률 \\(${MOUNT}\\) 9\\d\\.\\d%$`));
      assert.equal(await row.locator('.alr-server').innerText(), 'History host');
      await waitUntil(
        () => badge.count(),
        (count) => count === 1,
        'the badge',
      );
      assert.equal(await badge.innerText(), '1');
      await shot(page, 'history-alerts');

      await row.getByTestId('alert-acknowledge').click();
      await row.getByTestId('alert-acknowledged').waitFor();
      await waitUntil(
        () => badge.count(),
        (count) => count === 0,
        'the badge to go',
      );
      const [stored] = await core('alerts_list', { serverId: 'his1' });
      assert.ok(stored.acknowledged >= started && stored.cleared === null, JSON.stringify(stored));

      // The smaller window keeps every part reachable.
      await page.setViewportSize({ width: 1000, height: 700 });
      await shot(page, 'history-alerts-small');
      await openPage(page, 'monitoring');
      await showRange(page, '1시간', '1h');
      await shot(page, 'history-monitoring-1h-small');
      await openPage(page, 'dashboard');
      await page.getByTestId('dash-spark-cpu').waitFor();
      await shot(page, 'history-dashboard-small');
    } finally {
      onTesthost(`umount ${MOUNT}; rmdir ${MOUNT}`);
    }
  },
);
