// Every built page at the smallest window the program allows (1000 × 700)
// with the sidebar open, against the real core, the test sshd and the test
// server: the window itself never scrolls (only the panes with long content
// do), no text is cut off mid-character (an ellipsis is fine), every hint fits
// its field, table rows fit under their headings, and every button can be
// reached and clicked. A screenshot of each under ui/test-results/.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import {
  connect,
  needsSshd,
  needsTesthost,
  onTesthost,
  openPage,
  passwordServer,
  shot,
  testhost,
  testhostServer,
  uiForTests,
  waitUntil,
} from './support.mjs';

const ui = uiForTests();
const SMALLEST = { width: 1000, height: 700 };
const OPEN_SIDEBAR = { sidebarWidth: 200 };

/**
 * What is wrong with the page as drawn now: a list of readable findings.
 * `fits`: the page has no long content, so not even its own pane scrolls.
 */
function findings(page, fits) {
  return page.evaluate((fits) => {
    const found = [];
    const root = document.scrollingElement;
    if (root.scrollHeight > innerHeight || root.scrollWidth > innerWidth) {
      found.push(`the window scrolls: content ${root.scrollWidth}×${root.scrollHeight} in ${innerWidth}×${innerHeight}`);
    }
    const pane = document.querySelector('.main-layer:not([hidden]) > .page');
    if (fits && pane && pane.scrollHeight > pane.clientHeight) {
      found.push(`the page scrolls: ${pane.scrollHeight} in ${pane.clientHeight}`);
    }
    const name = (element) =>
      `${element.tagName.toLowerCase()}${element.dataset.testid ? `[${element.dataset.testid}]` : ''}.${[...element.classList].join('.')}`;
    const clips = (style, axis) => ['hidden', 'clip'].includes(axis === 'x' ? style.overflowX : style.overflowY);
    // An ellipsis is drawn only by the block that holds the text's line.
    const ellipsised = (element) => {
      let block = element;
      while (block.parentElement && getComputedStyle(block).display.startsWith('inline')) block = block.parentElement;
      const style = getComputedStyle(block);
      return style.textOverflow === 'ellipsis' && style.overflowX !== 'visible';
    };

    // Text cut by an ancestor that hides its overflow (a scrolling pane is fine).
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const element = node.parentElement;
      if (!node.textContent.trim() || !element.checkVisibility({ visibilityProperty: true })) continue;
      if (element.closest('.xterm, [aria-hidden="true"], option, select')) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      const text = range.getBoundingClientRect();
      if (text.width === 0 || text.height === 0) continue;
      // Past a pane that scrolls in an axis, the text is reachable in that axis.
      let checkX = true;
      let checkY = true;
      for (let at = element; at && at !== document.body && (checkX || checkY); at = at.parentElement) {
        const style = getComputedStyle(at);
        const box = at.getBoundingClientRect();
        const cutX = checkX && clips(style, 'x') && (text.left < box.left - 1 || text.right > box.right + 1);
        const cutY = checkY && clips(style, 'y') && (text.top < box.top - 1 || text.bottom > box.bottom + 1);
        if ((cutX && !ellipsised(element)) || cutY) {
          found.push(`"${node.textContent.trim().slice(0, 40)}" is cut by ${name(at)}`);
          break;
        }
        if (['auto', 'scroll'].includes(style.overflowX)) checkX = false;
        if (['auto', 'scroll'].includes(style.overflowY)) checkY = false;
      }
    }

    // A field too narrow for its hint cuts the hint off.
    const measure = document.createElement('canvas').getContext('2d');
    for (const field of document.querySelectorAll('input[placeholder], textarea[placeholder]')) {
      if (field.value || !field.checkVisibility({ visibilityProperty: true })) continue;
      const style = getComputedStyle(field);
      measure.font = style.font;
      const room = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      if (measure.measureText(field.placeholder).width > room + 1)
        found.push(`the hint "${field.placeholder}" does not fit ${name(field)}`);
    }

    // Rows wider than their table scroll sideways away from the headings.
    for (const rows of document.querySelectorAll('.vt-body')) {
      if (rows.checkVisibility() && rows.scrollWidth > rows.clientWidth + 1) {
        found.push(`the rows of ${name(rows.parentElement)} are ${rows.scrollWidth} px wide in ${rows.clientWidth}`);
      }
    }

    // Every shown button, brought into view, is the element at its own centre.
    const scrolled = [...document.querySelectorAll('*')].map((pane) => [pane, pane.scrollLeft, pane.scrollTop]);
    for (const button of document.querySelectorAll('button, [role="button"], input, select, textarea')) {
      if (!button.checkVisibility({ visibilityProperty: true }) || button.closest('.xterm')) continue;
      button.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      const box = button.getBoundingClientRect();
      const x = box.left + box.width / 2;
      const y = box.top + box.height / 2;
      const hit = document.elementFromPoint(x, y);
      if (!hit || (hit !== button && !button.contains(hit) && !hit.contains(button))) {
        found.push(
          `${name(button)} "${(button.textContent || button.title || button.placeholder || '').trim().slice(0, 30)}" cannot be reached`,
        );
      }
    }
    for (const [pane, left, top] of scrolled) {
      pane.scrollLeft = left;
      pane.scrollTop = top;
    }
    // Lists redraw their rows a frame after a scroll: the test goes on once they did.
    return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => resolve(found), 50))));
  }, fits);
}

async function checkPage(page, name, { fits = false } = {}) {
  await shot(page, `small-${name}`);
  assert.deepEqual(await findings(page, fits), [], name);
}

test('the welcome screen and the server editor at 1000 × 700', async () => {
  const page = await ui().newPage({ servers: [], settings: OPEN_SIDEBAR, viewport: SMALLEST });
  await page.getByTestId('dashboard-welcome').waitFor();
  await checkPage(page, 'welcome', { fits: true });

  await page.getByTitle('서버 추가').first().click();
  await page.getByRole('heading', { name: '새 서버 등록' }).waitFor();
  await checkPage(page, 'editor');
  await page.getByRole('button', { name: '고급 설정' }).click();
  await checkPage(page, 'editor-advanced');

  await openPage(page, 'settings');
  await page.getByTestId('settings-page').waitFor();
  await checkPage(page, 'settings');
});

test('the welcome screen with servers to choose from, at 1000 × 700', async () => {
  const page = await ui().newPage({ servers: [passwordServer('w1'), passwordServer('w2')], settings: OPEN_SIDEBAR, viewport: SMALLEST });
  await page.getByTestId('dashboard-welcome').waitFor();
  await checkPage(page, 'welcome-with-servers', { fits: true });
});

test('every page of a connected server at 1000 × 700', needsSshd(180_000), async () => {
  const page = await ui().newPage({
    servers: [passwordServer('small', { name: 'Smallest window host' })],
    settings: OPEN_SIDEBAR,
    viewport: SMALLEST,
  });
  await connect(page, 'small');
  await page.getByTestId('dashboard').waitFor();
  await waitUntil(
    () => page.getByTestId('dash-disk').count(),
    (count) => count >= 1,
    'the disk panel',
  );
  await checkPage(page, 'dashboard', { fits: true });

  await openPage(page, 'monitoring');
  await page.getByTestId('monitoring-page').waitFor();
  await waitUntil(
    () => page.getByTestId('mon-process').count(),
    (count) => count >= 1,
    'the process list',
  );
  await waitUntil(
    () => page.getByTestId('mon-footer-points').innerText(),
    (text) => !text.startsWith('-'),
    'the uptime',
  );
  await checkPage(page, 'monitoring');

  await openPage(page, 'alerts');
  await page.getByTestId('alert-rule').first().waitFor();
  await checkPage(page, 'alerts', { fits: true });

  await openPage(page, 'services');
  await page.getByTestId('services-page').waitFor();
  await checkPage(page, 'services', { fits: true });
  // The test host has no systemd, so no action can raise a notice here. A
  // banner with the notice's classes, where the page puts it (after the
  // header), must not move the toolbar and the table either.
  const moved = await page.evaluate(() => {
    const toolbar = document.querySelector('.svc-page .filter-bar');
    const before = toolbar.getBoundingClientRect().top;
    const banner = document.createElement('div');
    banner.className = 'notice notice-error svc-notice';
    banner.textContent = '✕ nginx stop 실패: Failed to stop nginx.service: Unit nginx.service not loaded.';
    toolbar.before(banner);
    const after = toolbar.getBoundingClientRect().top;
    banner.remove();
    return after - before;
  });
  assert.equal(moved, 0, 'the notice pushed the toolbar down');

  await openPage(page, 'users');
  await page.locator('[data-testid="users-row"][data-user="root"]').waitFor();
  await page.getByTestId('users-add').click();
  await checkPage(page, 'users');

  await openPage(page, 'cron');
  await waitUntil(() => page.getByTestId('cron-refresh').isEnabled(), Boolean, 'the crontab');
  await page.getByTestId('cron-add-open').click();
  await checkPage(page, 'cron', { fits: true });

  await openPage(page, 'terminal');
  await page.getByTestId('terminal-tab').first().waitFor({ timeout: 30_000 });
  await checkPage(page, 'terminal');

  await openPage(page, 'settings');
  await checkPage(page, 'settings-connected');
});

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const FOLDER = '/srv/kvt-small-window';
const SITE = '/etc/nginx/sites-enabled/kvt-small-window';
const BANNED = ['203.0.113.21', '203.0.113.22', '198.51.100.230', '192.0.2.244'];

test('the management pages of the test server at 1000 × 700', needsTesthost(300_000), async () => {
  // A folder with names longer than the list is wide, and a file to edit whose lines are longer than the editor.
  onTesthost(
    [
      `rm -rf ${FOLDER} && mkdir -p ${FOLDER}/a-folder-whose-name-is-longer-than-the-name-column && cd ${FOLDER}`,
      `for i in $(seq 1 30); do printf 'line %s\\n' $i >file-$i.txt; done`,
      `printf 'server {\\n  server_name a-very-long-server-name.example.kovrane.test another-long-name.example.kovrane.test;\\n}\\n' >a-site-configuration-with-a-long-name.conf`,
      `ln -s /etc/ssh/sshd_config.d a-link-to-a-directory-with-a-long-target`,
      // A site with long names and a long line, for the Sites page's list, editor and removal card.
      `printf 'server {\\n    listen 80;\\n    server_name a-very-long-server-name.example.kovrane.test another-long-name.example.kovrane.test yet-another-name.example.kovrane.test;\\n    root ${FOLDER}/a-folder-whose-name-is-longer-than-the-name-column;\\n}\\n' >${SITE}`,
    ].join(' && '),
  );
  // Packages the catalogue can install come from the local stand-in of the archive.
  execFileSync('bash', [path.join(repoRoot, 'tests/testhost/services.sh'), testhost.SSHD_DIR, 'http'], { stdio: 'ignore' });
  onTesthost('apt-get update -q >/dev/null 2>&1');
  const installedBefore = ['nload', 'kvt-lib'].filter((name) =>
    onTesthost(`dpkg-query -W -f='\${db:Status-Abbrev}' ${name} 2>/dev/null || true`).startsWith('ii'),
  );
  // Another process holds dpkg's lock (as an unattended upgrade would): the install waits, its log growing.
  const lockHolder = onTesthost(
    `setsid perl -MFcntl -e 'open(my $f, ">>", "/var/lib/dpkg/lock-frontend") or die; my $l = pack("s s x4 q q l x4", F_WRLCK, 0, 0, 0, 0); fcntl($f, F_SETLKW, $l) or die; sleep 600' </dev/null >/dev/null 2>&1 & echo $!`,
  ).trim();
  onTesthost(`fail2ban-client set sshd banip ${BANNED.join(' ')} >/dev/null`);
  try {
    const page = await ui().newPage({
      servers: [testhostServer('small-th', { name: 'Smallest window test server' })],
      settings: OPEN_SIDEBAR,
      viewport: SMALLEST,
    });
    await connect(page, 'small-th');

    await openPage(page, 'files');
    await page.getByTestId('files-path').fill(FOLDER);
    await page.getByTestId('files-path').press('Enter');
    await page.locator(`[data-testid="files-page"][data-dir="${FOLDER}"]`).waitFor();
    await waitUntil(() => page.getByTestId('files-refresh').isEnabled(), Boolean, 'the listing');
    await checkPage(page, 'files', { fits: true });
    await page.getByRole('button', { name: 'a-site-configuration-with-a-long-name.conf 편집', exact: true }).click();
    await page.getByTestId('files-editor').waitFor();
    await checkPage(page, 'files-editor', { fits: true });

    await openPage(page, 'packages');
    const nload = page.locator('[data-testid="pkg-card"][data-check-name="nload"]');
    await waitUntil(
      () => nload.getAttribute('data-state'),
      (state) => state === 'absent',
      'nload installable',
    );
    // The card's part, or '' while it has none.
    const partOfCard = (testId) =>
      nload
        .getByTestId(testId)
        .innerText({ timeout: 200 })
        .catch(() => '');
    await nload.getByTestId('pkg-action').click();
    await waitUntil(
      () => partOfCard('pkg-progress'),
      (text) => text.includes('Waiting for cache lock'),
      'the install waiting for the lock',
    );
    await nload.scrollIntoViewIfNeeded();
    await checkPage(page, 'packages-job');
    onTesthost(`kill ${lockHolder}`);
    await waitUntil(
      () => partOfCard('pkg-outcome'),
      (text) => text !== '',
      'the end of the install',
    );

    await openPage(page, 'system');
    await waitUntil(
      () => page.getByTestId('sys-hosts-view').innerText(),
      (text) => text.includes('localhost'),
      'the hosts file',
    );
    await checkPage(page, 'system');

    await openPage(page, 'security');
    await waitUntil(
      () => page.getByTestId('security-banned-ip').count(),
      (count) => count === BANNED.length,
      'the banned addresses',
    );
    await checkPage(page, 'security');
    for (const tab of ['firewall', 'ssh', 'ports']) {
      await page.getByTestId(`security-tab-${tab}`).click();
      await page.getByTestId(`security-${tab}`).waitFor();
      await checkPage(page, `security-${tab}`);
    }

    await openPage(page, 'logs');
    await page.getByTestId('logs-count').selectOption('1000');
    // No syslog file on the test server: its journal is shown at once.
    await page.getByTestId('logs-journal-instead').waitFor();
    await waitUntil(
      () => page.getByTestId('logs-lines').getAttribute('data-count'),
      (count) => Number(count) >= 500,
      'a long journal',
    );
    await checkPage(page, 'logs', { fits: true });
    await page.getByTestId('logs-tab-manage').click();
    await page.getByTestId('logs-journal-oldest').waitFor();
    await checkPage(page, 'logs-manage');

    await openPage(page, 'sites');
    await page.getByTestId('site-edit').first().waitFor({ timeout: 120_000 });
    await page.getByTestId('site-edit').first().click();
    await page.getByTestId('site-editor-text').waitFor({ timeout: 60_000 });
    await checkPage(page, 'sites-editor');
    await page.getByTestId('site-editor-close').click();
    await page.getByTestId('site-remove').first().click();
    await page.getByTestId('site-item-config').waitFor({ timeout: 120_000 });
    await checkPage(page, 'sites-removal');
  } finally {
    onTesthost(`kill ${lockHolder} 2>/dev/null; fail2ban-client set sshd unbanip ${BANNED.join(' ')} >/dev/null; rm -rf ${FOLDER} ${SITE}`);
    // An install still running goes on without the page; then the server gets its packages back.
    onTesthost('while pgrep -f "[/]tmp/kovrane-job-" >/dev/null; do sleep 1; done; true');
    const added = ['nload', 'kvt-lib'].filter((name) => !installedBefore.includes(name));
    if (added.length) onTesthost(`apt-get purge -y -q ${added.join(' ')} >/dev/null 2>&1 || true`);
  }
});

const SMALL_DB = 'kvt_small_window_with_a_long_database_name';

test('the Databases page of the test server at 1000 × 700', needsTesthost(300_000), async () => {
  // A table wider than the grid, with a composite key, a long text and NULL; an account beside it.
  const setup = [
    `DROP DATABASE IF EXISTS ${SMALL_DB}; CREATE DATABASE ${SMALL_DB};`,
    `CREATE TABLE ${SMALL_DB}.order_lines_with_a_long_table_name (order_id INT NOT NULL, line_no INT NOT NULL,`,
    ' a_rather_long_column_name VARCHAR(200), another_long_column_name TEXT NULL, created_at DATETIME, price DECIMAL(10,2),',
    ' PRIMARY KEY (order_id, line_no));',
    `INSERT INTO ${SMALL_DB}.order_lines_with_a_long_table_name VALUES`,
    " (1,1,'a value long enough to be cut by its column in the smallest window','two\\nlines','2025-01-31 09:05:00',1.5),",
    " (1,2,'b',NULL,NULL,NULL);",
    "DROP USER IF EXISTS 'kvt_small_window_user'@'%'; CREATE USER 'kvt_small_window_user'@'%' IDENTIFIED BY 'x';",
  ].join('');
  const sql = (text) => onTesthost(`printf %s ${Buffer.from(text).toString('base64')} | base64 -d | mysql -N -B`);
  sql(setup);
  try {
    const page = await ui().newPage({
      servers: [testhostServer('small-db', { name: 'Smallest window test server' })],
      settings: OPEN_SIDEBAR,
      viewport: SMALLEST,
    });
    await connect(page, 'small-db');
    await openPage(page, 'database');
    const entry = page.locator(`[data-testid="db-entry"][data-name="${SMALL_DB}"]`);
    await entry.waitFor({ timeout: 60_000 });
    await checkPage(page, 'database');
    await page.getByTestId('db-login-open').click();
    await page.getByTestId('db-use-socket').uncheck();
    await checkPage(page, 'database-login');
    await page.getByTestId('db-use-socket').check();
    await page.getByTestId('db-create-open').click();
    await checkPage(page, 'database-create');

    await entry.click();
    await page.locator('[data-testid="db-table-entry"]').first().click();
    await page.getByTestId('db-row').first().waitFor();
    await checkPage(page, 'database-grid');
    await page.getByTestId('db-cell').nth(2).dblclick();
    await page.getByTestId('db-cell-editor').waitFor();
    // The editor floats over the rows (the buttons it covers come back when it closes): a look, no check.
    await shot(page, 'small-database-cell-editor');
    await page.getByTestId('db-cell-input').press('Escape');

    await page.getByTestId('db-tab-users').click();
    await page.locator('[data-testid="db-account"][data-account="kvt_small_window_user@%"]').waitFor();
    await page.getByTestId('db-account-new').click();
    await checkPage(page, 'database-accounts');

    await page.getByTestId('db-tab-query').click();
    await page.getByTestId('db-sql-editor').fill('SELECT * FROM order_lines_with_a_long_table_name');
    await page.getByTestId('db-sql-run').click();
    await page.getByTestId('db-result-cell').first().waitFor();
    await page.getByTestId('db-result-cell').getByText('b', { exact: true }).dblclick();
    await page.getByTestId('db-sql-edit-input').fill('c');
    await page.getByTestId('db-sql-generate').click();
    await page.getByTestId('db-sql-update-bar').waitFor();
    await checkPage(page, 'database-console');

    await page.getByTestId('db-tab-backups').click();
    await checkPage(page, 'database-backups');
    await page.close();
  } finally {
    sql(`DROP DATABASE IF EXISTS ${SMALL_DB}; DROP USER IF EXISTS 'kvt_small_window_user'@'%';`);
  }
});
