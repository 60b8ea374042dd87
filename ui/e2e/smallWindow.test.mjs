// Every built page at the smallest window the program allows (1000 × 700)
// with the sidebar open, against the real core and the test sshd: the window
// itself never scrolls (only the panes with long content do), no text is cut
// off mid-character (an ellipsis is fine), and every button can be reached
// and clicked. A screenshot of each under ui/test-results/.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { connect, needsSshd, openPage, passwordServer, shot, uiForTests, waitUntil } from './support.mjs';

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

    // Every shown button, brought into view, is the element at its own centre.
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
    for (const pane of document.querySelectorAll('*')) if (pane.scrollTop) pane.scrollTop = 0;
    return found;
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
