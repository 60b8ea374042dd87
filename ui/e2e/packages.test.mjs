// The Packages page against the test server (a booted Debian 12, tests/testhost)
// whose apt knows only the harness's local repository: a local stand-in for
// the Debian archive, serving tiny real packages under catalogue names (nload
// with a dependency, iftop conflicting with kvt-hello, dstat whose set-up
// stays silent past the core's 120-second limit). The tests install and remove
// through the page's detached jobs and check the result with dpkg on the host.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { connect, needsTesthost, onTesthost, openPage, shot, testhost, testhostServer, uiForTests, waitUntil } from './support.mjs';

const ui = uiForTests();
const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const STAND_INS = ['nload', 'kvt-nload-addon', 'kvt-lib', 'iftop', 'dstat', 'kvt-hello'];
let installedBefore = [];

const installed = (name) => onTesthost(`dpkg-query -W -f='\${db:Status-Abbrev}' ${name} 2>/dev/null || true`).startsWith('ii');

before(() => {
  if (!testhost) return;
  execFileSync('bash', [path.join(repoRoot, 'tests/testhost/services.sh'), testhost.SSHD_DIR, 'http'], { stdio: 'ignore' });
  onTesthost('apt-get update -q >/dev/null 2>&1');
  installedBefore = STAND_INS.filter(installed);
  onTesthost(
    `apt-get purge -y -q ${STAND_INS.join(' ')} >/dev/null 2>&1; DEBIAN_FRONTEND=noninteractive apt-get install -y -q kvt-hello=1.0 >/dev/null 2>&1`,
  );
});

after(() => {
  if (!testhost) return;
  // Jobs of an interrupted run finish first; then the host gets its packages back.
  onTesthost('while pgrep -f "[/]tmp/kovrane-job-" >/dev/null; do sleep 1; done; true');
  const added = STAND_INS.filter((name) => !installedBefore.includes(name));
  if (added.length) onTesthost(`apt-get purge -y -q ${added.join(' ')} >/dev/null 2>&1 || true`);
});

const card = (page, checkName) => page.locator(`[data-testid="pkg-card"][data-check-name="${checkName}"]`);
const outcomeOf = (page, checkName) =>
  waitUntil(
    () =>
      card(page, checkName)
        .getByTestId('pkg-outcome')
        .count()
        .then((n) => (n ? card(page, checkName).getByTestId('pkg-outcome').innerText() : '')),
    (text) => text !== '',
    `an outcome on ${checkName}`,
    3000,
  );

async function openPackages(page) {
  await connect(page, 'pkg');
  await openPage(page, 'packages');
  await page.getByTestId('packages-page').waitFor();
  await waitUntil(
    () => card(page, 'nginx').getAttribute('data-state'),
    (state) => state === 'installed',
    'the first scan',
  );
}

test('the catalogue shows what the server has and can install; search and categories filter it', needsTesthost(), async () => {
  const page = await ui().newPage({ servers: [testhostServer('pkg', { name: 'Packages host' })] });
  await openPage(page, 'packages');
  assert.equal(await page.getByTestId('not-connected').innerText(), '서버에 연결하세요');
  await openPackages(page);

  assert.equal(await page.locator('.page-title').innerText(), '패키지 관리');
  assert.match(await page.getByTestId('packages-count').innerText(), /^설치됨 \d+개$/);
  assert.equal(await page.getByTestId('packages-refresh').getAttribute('title'), '설치 상태 새로고침');
  assert.equal(await page.getByTestId('packages-search').getAttribute('placeholder'), '패키지 검색...');
  assert.deepEqual(await page.locator('.filter-buttons button').allInnerTexts(), [
    '전체',
    '웹서버',
    '데이터베이스',
    'PHP',
    '런타임',
    '도구',
    '보안',
    '모니터링',
    '네트워크',
    '메일',
    '기타',
  ]);
  const titles = await page.locator('.pkg-group-title').allInnerTexts();
  assert.deepEqual(titles, [
    '웹서버 (4)',
    '데이터베이스 (8)',
    'PHP (3)',
    '런타임 (8)',
    '도구 (20)',
    '보안 (6)',
    '모니터링 (7)',
    '네트워크 (7)',
    '메일 (3)',
    '기타 (5)',
  ]);

  // Installed, installable from the repository, and unknown to this server's apt.
  assert.match(await card(page, 'nginx').innerText(), /설치됨/);
  assert.equal(await card(page, 'nload').getByTestId('pkg-action').innerText(), '설치');
  const caddy = card(page, 'caddy').getByTestId('pkg-action');
  assert.equal(await caddy.innerText(), '이 서버에서 설치할 수 없음');
  assert.equal(await caddy.isDisabled(), true);
  // Yarn is the real Yarn, and pip is python3-pip (both cards share its state).
  assert.equal(await card(page, 'yarnpkg').locator('.pkg-label').innerText(), 'Yarn');
  assert.equal(await card(page, 'python3-pip').count(), 2);

  await shot(page, 'packages-1400');
  await page.setViewportSize({ width: 1000, height: 700 });
  await shot(page, 'packages-1000');
  await page.setViewportSize({ width: 1400, height: 900 });

  await page.getByTestId('packages-filter-메일').click();
  assert.deepEqual(await page.locator('.pkg-label').allInnerTexts(), ['Postfix', 'Dovecot', 'OpenDKIM']);
  await page.getByTestId('packages-search').fill('zzz-nothing');
  assert.equal(await page.getByTestId('packages-empty').innerText(), '검색 결과가 없습니다');
  await page.getByTestId('packages-filter-전체').click();
  await page.getByTestId('packages-search').fill('프로세스');
  const found = await page.locator('.pkg-label').allInnerTexts();
  assert.ok(found.includes('htop') && found.includes('PM2') && found.includes('Supervisor'), found.join(', '));
  await page.close();
});

test(
  'install pulls its dependency; a removal names everything it takes before it runs; a conflicting install is refused',
  needsTesthost(240_000),
  async () => {
    const page = await ui().newPage({ servers: [testhostServer('pkg', { name: 'Packages host' })] });
    await openPackages(page);

    await card(page, 'nload').getByTestId('pkg-action').click();
    await card(page, 'nload').getByTestId('pkg-progress').waitFor();
    assert.equal(await outcomeOf(page, 'nload'), '설치 완료');
    assert.ok(installed('nload') && installed('kvt-lib'));
    await waitUntil(
      () => card(page, 'nload').getAttribute('data-state'),
      (state) => state === 'installed',
      'nload shown as installed',
    );

    // Something else now depends on nload: the confirmation names it.
    onTesthost('DEBIAN_FRONTEND=noninteractive apt-get install -y -q kvt-nload-addon >/dev/null 2>&1');
    await card(page, 'nload').getByTestId('pkg-action').click();
    await card(page, 'nload').getByTestId('pkg-confirm').waitFor();
    assert.match(await card(page, 'nload').getByTestId('pkg-confirm').innerText(), /제거\?/);
    assert.equal(await card(page, 'nload').getByTestId('pkg-removals').innerText(), '제거될 패키지 (2): kvt-nload-addon, nload');
    await card(page, 'nload').getByTestId('pkg-confirm-no').click();
    assert.ok(installed('nload') && installed('kvt-nload-addon'), 'cancel removes nothing');

    await card(page, 'nload').getByTestId('pkg-action').click();
    await card(page, 'nload').getByTestId('pkg-confirm-yes').click();
    await waitUntil(
      () => card(page, 'nload').innerText(),
      (text) => text.includes('제거 완료'),
      'the removal',
    );
    assert.ok(!installed('nload') && !installed('kvt-nload-addon'));
    assert.ok(installed('kvt-lib'), 'a package nobody named stays');

    // iftop conflicts with kvt-hello: the page refuses and names what would go.
    assert.ok(installed('kvt-hello'));
    await card(page, 'iftop').getByTestId('pkg-action').click();
    assert.equal(await outcomeOf(page, 'iftop'), '설치하면 다음 패키지가 제거되어 설치하지 않았습니다: kvt-hello');
    assert.ok(installed('kvt-hello') && !installed('iftop'));
    await page.close();
  },
);

test(
  'an install whose set-up stays silent past the silence limit is picked up after a reconnect and ends with its status',
  needsTesthost(420_000),
  async () => {
    const server = testhostServer('pkg', { name: 'Packages host' });
    const page = await ui().newPage({ servers: [server] });
    await openPackages(page);
    await card(page, 'dstat').getByTestId('pkg-action').click();
    await waitUntil(
      () =>
        card(page, 'dstat')
          .getByTestId('pkg-progress')
          .innerText()
          .catch(() => ''),
      (text) => text.includes('Setting up dstat'),
      'dpkg at the silent set-up',
    );
    await shot(page, 'packages-job');

    // A fresh UI (the old one gone with its polling): the job is found on the server and followed.
    await page.reload();
    await page.getByTestId('app-root').waitFor();
    await openPackages(page);
    await waitUntil(
      () => card(page, 'dstat').getByTestId('pkg-action').innerText(),
      (text) => text.includes('설치 중...'),
      'the running job picked up',
    );
    const outcome = await waitUntil(
      () =>
        card(page, 'dstat')
          .getByTestId('pkg-outcome')
          .count()
          .then((n) => (n ? card(page, 'dstat').getByTestId('pkg-outcome').innerText() : '')),
      (text) => text !== '',
      'the end of the silent set-up',
      3000,
    );
    assert.equal(outcome, '설치 완료');
    assert.ok(installed('dstat'));
    assert.equal(onTesthost('ls -d /tmp/kovrane-job-* 2>/dev/null | wc -l').trim(), '0', 'the job directory is gone');
    await page.close();
  },
);

// Packages published on a source added after the server's last list update,
// built now: apt knows them only once the lists are read again.
const LATE_SOURCE = '/etc/apt/sources.list.d/kvt-late.list';
const lateRepo = () => path.join(testhost.SSHD_DIR, 'services/www/kvt-late');

function publishLate(name, control = '') {
  const build = `set -euo pipefail
out=$1 name=$2 control=$3 root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$out" "$root/DEBIAN" "$root/usr/share/$name"
echo "$name stand-in" >"$root/usr/share/$name/version"
{
    printf 'Package: %s\\nVersion: 3.3a-kvt1\\nArchitecture: all\\nMaintainer: Kovrane tests <tests@kovrane.test>\\n' "$name"
    [[ -n $control ]] && printf '%s\\n' "$control"
    printf 'Description: Kovrane test package %s\\n Published after the last list update.\\n' "$name"
} >"$root/DEBIAN/control"
dpkg-deb --root-owner-group -Zgzip --build "$root" "$out/\${name}_3.3a-kvt1_all.deb" >/dev/null
cd "$out" && apt-ftparchive packages . >Packages && apt-ftparchive release . >Release`;
  execFileSync('bash', ['-c', build, 'bash', lateRepo(), name, control]);
  onTesthost(`echo 'deb [trusted=yes] http://repo.kovrane.test:8780/kvt-late ./' >${LATE_SOURCE}`);
}

/** Leaves the host as found: the packages gone, the source and its lists too. */
function withdrawLate(names) {
  onTesthost(
    `apt-get purge -y -q --allow-remove-essential ${names.join(' ')} >/dev/null 2>&1; rm -f ${LATE_SOURCE}; apt-get update -q >/dev/null 2>&1; true`,
  );
  execFileSync('rm', ['-rf', lateRepo()]);
}

// tmux: apt cannot locate it until the lists are read again, which the page
// does once on its own before it tries again.
test('an install apt cannot locate refreshes the package lists once, then tries again', needsTesthost(240_000), async () => {
  publishLate('tmux');
  const page = await ui().newPage({ servers: [testhostServer('pkg', { name: 'Packages host' })] });
  try {
    assert.match(onTesthost('LC_ALL=C apt-get -s install tmux 2>&1; true'), /Unable to locate package tmux/);
    await openPackages(page);
    assert.equal(await card(page, 'tmux').getAttribute('data-state'), 'absent');

    await card(page, 'tmux').getByTestId('pkg-action').click();
    const title = () =>
      card(page, 'tmux')
        .locator('.job-head strong')
        .innerText()
        .catch(() => '');
    await waitUntil(title, (text) => text === '패키지 목록 업데이트 (apt-get update)', 'the list update on the card');
    await waitUntil(title, (text) => text === '설치', 'the install tried again');
    assert.match(await card(page, 'tmux').getByTestId('pkg-step-done').innerText(), /패키지 목록 업데이트 완료/);
    await shot(page, 'packages-index-updated');
    assert.equal(await outcomeOf(page, 'tmux'), '설치 완료');
    assert.equal(await card(page, 'tmux').getByTestId('pkg-outcome-note').innerText(), '패키지 목록을 업데이트한 뒤 다시 시도했습니다');
    assert.ok(installed('tmux'));

    // A name no source has: one refresh, one more try, then the failure with what was done.
    onTesthost('rm -f /var/lib/apt/lists/*kvt-late*');
    await page.getByTestId('packages-refresh').click();
    await waitUntil(
      () => card(page, 'caddy').getAttribute('data-state'),
      (state) => state === 'absent',
      'caddy installable while a list is missing',
    );
    await card(page, 'caddy').getByTestId('pkg-action').click();
    assert.equal(await outcomeOf(page, 'caddy'), 'E: Unable to locate package caddy');
    assert.equal(await card(page, 'caddy').getByTestId('pkg-outcome-note').innerText(), '패키지 목록을 업데이트한 뒤 다시 시도했습니다');
    await waitUntil(
      () => card(page, 'caddy').getAttribute('data-state'),
      (state) => state === 'unavailable',
      'caddy unavailable once every list is read',
    );
  } finally {
    await page.close();
    withdrawLate(['tmux']);
  }
});

// A catalogue package that an Essential package of the server depends on:
// apt will not even plan that removal, and the page, which asks apt before it
// runs anything as root, stops there with apt's reason.
test('a removal that would break an Essential package stops before anything runs as root', needsTesthost(), async () => {
  publishLate('kvt-keystone', 'Essential: yes\nDepends: nload');
  onTesthost('apt-get update -q >/dev/null 2>&1; DEBIAN_FRONTEND=noninteractive apt-get install -y -q nload kvt-keystone >/dev/null 2>&1');
  const page = await ui().newPage({ servers: [testhostServer('pkg', { name: 'Packages host' })] });
  try {
    assert.ok(installed('nload') && installed('kvt-keystone'));
    await openPackages(page);
    await waitUntil(
      () => card(page, 'nload').getAttribute('data-state'),
      (state) => state === 'installed',
      'nload shown as installed',
    );
    const sudoLines = () => readFileSync(testhost.SSHD_SUDO_LOG, 'utf8').split('\n').length;
    const sudoBefore = sudoLines();
    await card(page, 'nload').getByTestId('pkg-action').click();
    assert.match(await outcomeOf(page, 'nload'), /^E: Error, pkgProblemResolver::Resolve generated breaks/);
    assert.equal(await card(page, 'nload').getByTestId('pkg-confirm').count(), 0);
    assert.equal(sudoLines(), sudoBefore, 'nothing ran as root');
    assert.ok(installed('nload') && installed('kvt-keystone'));
  } finally {
    await page.close();
    withdrawLate(['kvt-keystone', 'nload']);
  }
});
