// The System page against the test server (a booted Debian 12 with systemd,
// tests/testhost): its read, host name, time zone, NTP, DNS, the hosts file,
// swap, a full upgrade with a locally edited conffile (packages from the
// harness's local repository, a stand-in for the Debian archive), and a
// reboot the host comes back from. Every change is read back on the host
// and put back afterwards: other test files share this host.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import {
  answerDialogs,
  connect,
  needsTesthost,
  onTesthost,
  openPage,
  readEnvFile,
  serverEntry,
  shot,
  testhost,
  testhostServer,
  uiForTests,
  waitUntil,
} from './support.mjs';

const ui = uiForTests();
const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// The address-echo service stands in for the public "what is my address" services.
const settings = { addressEchoServices: ['http://echo.kovrane.test:8780/ip'] };
let saved = null;

before(() => {
  if (!testhost) return;
  execFileSync('bash', [path.join(repoRoot, 'tests/testhost/services.sh'), testhost.SSHD_DIR, 'http'], { stdio: 'ignore' });
  saved = {
    hosts: onTesthost('base64 -w0 /etc/hosts'),
    resolv: onTesthost('base64 -w0 /etc/resolv.conf'),
    zone: onTesthost('timedatectl show -p Timezone --value').trim(),
    ntp: onTesthost('timedatectl show -p NTP --value').trim(),
    hello: onTesthost("dpkg-query -W -f='${db:Status-Abbrev}' kvt-hello 2>/dev/null || true").startsWith('ii'),
  };
});

after(() => {
  if (!testhost || !saved) return;
  onTesthost(`hostnamectl set-hostname ${testhost.TESTHOST_NAME}`);
  onTesthost(`echo ${saved.hosts} | base64 -d > /etc/hosts && echo ${saved.resolv} | base64 -d > /etc/resolv.conf`);
  onTesthost(`timedatectl set-timezone ${saved.zone} && timedatectl set-ntp ${saved.ntp === 'yes' ? 'true' : 'false'}`);
  if (!saved.hello) onTesthost('apt-get purge -y -q kvt-hello >/dev/null 2>&1 || true');
  onTesthost('rm -rf /var/backups/kovrane');
});

const message = (page) => page.getByTestId('sys-message');
async function expectMessage(page, expected) {
  return waitUntil(
    () =>
      message(page)
        .count()
        .then((n) => (n ? message(page).innerText() : '')),
    (text) => (expected instanceof RegExp ? expected.test(text) : text === expected),
    `the message ${expected}`,
    3000,
  );
}

async function openSystem(page) {
  await connect(page, 'sys');
  await openPage(page, 'system');
  await page.getByTestId('system-page').waitFor();
  await page.getByTestId('sys-hostname').waitFor();
}

const newPage = () => ui().newPage({ servers: [testhostServer('sys', { name: 'System host' })], settings });

test('the six cards read the server', needsTesthost(), async () => {
  const page = await newPage();
  await openPage(page, 'system');
  assert.equal(await page.getByTestId('not-connected').innerText(), '서버에 연결하세요');
  await openSystem(page);
  assert.equal(await page.locator('.page-title').innerText(), '시스템 설정');
  assert.deepEqual(await page.locator('.sys-card .card-title').allInnerTexts(), [
    '호스트 정보',
    '시간 설정',
    '네트워크',
    '스왑 메모리',
    '전원 관리',
    '보안 업데이트',
  ]);
  assert.equal(await page.getByTestId('sys-hostname').innerText(), testhost.TESTHOST_NAME);
  assert.match(await page.getByTestId('sys-host').innerText(), /Debian GNU\/Linux 12 \(bookworm\)/);
  // The echo service answers the address it sees the host coming from.
  await waitUntil(
    () => page.getByTestId('sys-public-ip').innerText(),
    (text) => text === testhost.SSHD_HOST,
    'the public address',
  );
  await waitUntil(
    () => page.getByTestId('sys-hosts-view').innerText(),
    (text) => text.includes('localhost'),
    'the hosts file',
  );
  assert.match(await page.getByTestId('sys-swap-state').innerText(), /비활성\s*없음/);
  assert.match(await page.getByTestId('sys-last-boot').innerText(), /^\d{4}-\d\d-\d\d \d\d:\d\d$/);
  await shot(page, 'system-1400');
  await page.setViewportSize({ width: 1000, height: 700 });
  await shot(page, 'system-1000');
  await page.close();
});

test('host name, time zone, NTP, DNS and the hosts file change and read back', needsTesthost(180_000), async () => {
  const page = await ui().newPage({
    servers: [testhostServer('sys', { name: 'System host' }), testhostServer('sys-b', { name: 'Second host' })],
    settings,
  });
  const dialogs = answerDialogs(page, false);
  await connect(page, 'sys-b');
  await openSystem(page);

  // What is opened for one server is gone after a switch to another: the hosts editor and the host-name field.
  await page.getByTestId('sys-hosts-edit').click();
  await page.getByTestId('sys-hosts-text').fill('written while the first server was shown\n');
  await page.getByTestId('sys-hostname-edit').click();
  await serverEntry(page, 'sys-b').click();
  await page.locator('[data-testid="server-entry"][data-server-id="sys-b"].active').waitFor();
  await page.getByTestId('sys-hostname').waitFor();
  assert.equal(await page.getByTestId('sys-hosts-text').count(), 0);
  assert.equal(await page.getByTestId('sys-hostname-input').count(), 0);
  await serverEntry(page, 'sys').click();
  await page.getByTestId('sys-hostname').waitFor();
  assert.equal(await page.getByTestId('sys-hosts-text').count(), 0);

  await page.getByTestId('sys-hostname-edit').click();
  await page.getByTestId('sys-hostname-input').fill('bad_name!');
  await page.getByTestId('sys-hostname-input').press('Enter');
  await expectMessage(page, '호스트명 변경 실패: 호스트 이름 형식이 올바르지 않습니다');
  await page.getByTestId('sys-hostname-input').fill('kvt-renamed');
  await page.getByTestId('sys-hostname-save').click();
  await expectMessage(page, '호스트명이 변경되었습니다.');
  assert.equal(onTesthost('hostname').trim(), 'kvt-renamed');
  // The 127.0.1.1 line follows, so sudo keeps resolving the host.
  assert.match(onTesthost('grep ^127.0.1.1 /etc/hosts'), /^127\.0\.1\.1\s+kvt-renamed\s*$/);
  await waitUntil(
    () => page.getByTestId('sys-hostname').innerText(),
    (text) => text === 'kvt-renamed',
    'the new name read back',
  );
  assert.doesNotMatch(onTesthost(`tail -n 3 ${'/var/log/kovrane/commands.log'}`), /unable to resolve/);

  // The legacy label sends the canonical zone.
  await page.getByTestId('sys-timezone').selectOption({ label: 'US/Pacific' });
  await page.getByTestId('sys-timezone-apply').click();
  await expectMessage(page, '시간대가 변경되었습니다.');
  assert.equal(onTesthost('timedatectl show -p Timezone --value').trim(), 'America/Los_Angeles');
  await waitUntil(
    () => page.getByTestId('sys-time').innerText(),
    (text) => text.includes('현재: America/Los_Angeles'),
    'the zone read back',
  );
  assert.equal(await page.getByTestId('sys-timezone-apply').count(), 0);

  const ntpOn = (await page.getByTestId('sys-ntp').getAttribute('aria-checked')) === 'true';
  await page.getByTestId('sys-ntp').click();
  await expectMessage(page, ntpOn ? 'NTP 동기화가 비활성화되었습니다.' : 'NTP 동기화가 활성화되었습니다.');
  assert.equal(onTesthost('timedatectl show -p NTP --value').trim(), ntpOn ? 'no' : 'yes');
  await waitUntil(
    () => page.getByTestId('sys-ntp').getAttribute('aria-checked'),
    (checked) => checked === String(!ntpOn),
    'the switch read back',
  );

  onTesthost("printf 'search kovrane.test\\nnameserver 10.0.0.53\\noptions ndots:2\\n' > /etc/resolv.conf");
  await page.getByTestId('sys-dns').fill('1.1.1.1, 300.1.1.1, 010.0.0.1');
  await page.getByTestId('sys-dns-apply').click();
  await expectMessage(page, '유효하지 않은 IP: 300.1.1.1, 010.0.0.1');
  // The refused input stays in its field to be mended.
  assert.equal(await page.getByTestId('sys-dns').inputValue(), '1.1.1.1, 300.1.1.1, 010.0.0.1');
  await page.getByTestId('sys-dns').fill('1.1.1.1, 9.9.9.9');
  await page.getByTestId('sys-dns-apply').click();
  await expectMessage(page, 'DNS 설정이 적용되었습니다.');
  assert.equal(onTesthost('cat /etc/resolv.conf'), 'search kovrane.test\nnameserver 1.1.1.1\nnameserver 9.9.9.9\noptions ndots:2\n');

  // The hosts file: an empty text is refused; a saved one is backed up first.
  await page.getByTestId('sys-hosts-edit').click();
  const original = await page.getByTestId('sys-hosts-text').inputValue();
  await page.getByTestId('sys-hosts-text').fill('   ');
  await page.getByTestId('sys-hosts-save').click();
  await expectMessage(page, 'hosts 저장 실패: 빈 내용은 저장하지 않습니다');
  // Without a localhost line the page asks first; declining writes nothing.
  const before = onTesthost('cat /etc/hosts');
  await page.getByTestId('sys-hosts-text').fill('10.1.1.1\tonly-this\n');
  await page.getByTestId('sys-hosts-save').click();
  await waitUntil(
    () => dialogs.length,
    (n) => n === 1,
    'the localhost question',
  );
  assert.match(dialogs[0].message, /localhost 줄이 없습니다/);
  assert.equal(onTesthost('cat /etc/hosts'), before);
  await page.getByTestId('sys-hosts-text').fill(`${original.trimEnd()}\n10.9.9.9\tkvt-alias # it's "quoted" \\ here\n`);
  await page.getByTestId('sys-hosts-save').click();
  await expectMessage(page, '/etc/hosts가 저장되었습니다.');
  assert.equal(onTesthost('cat /etc/hosts'), `${original.trimEnd()}\n10.9.9.9\tkvt-alias # it's "quoted" \\ here\n`);
  assert.ok(Number(onTesthost('ls /var/backups/kovrane | grep -c etc_hosts').trim()) >= 1);
  await page.close();
});

test('a swap file the file system cannot hold fails and leaves nothing behind', needsTesthost(), async () => {
  const page = await newPage();
  await openSystem(page);
  const fstab = onTesthost('cat /etc/fstab');
  await page.getByTestId('sys-swap-size').fill('0');
  await page.getByTestId('sys-swap-create').click();
  await expectMessage(page, '1~64GB 사이 값을 입력하세요.');
  // The test server's root is an overlay file system, which the kernel refuses as swap.
  await page.getByTestId('sys-swap-size').fill('1');
  await page.getByTestId('sys-swap-create').click();
  await expectMessage(page, /^스왑 생성 실패: .*swapon/);
  assert.equal(onTesthost('ls / | grep -c swapfile || true').trim(), '0');
  assert.equal(onTesthost('cat /etc/fstab'), fstab);
  await page.getByTestId('sys-swap-switch').click();
  await expectMessage(page, '스왑 전환 실패: 켤 스왑이 없습니다');
  await page.close();
});

// Swap needs a real file system under the swap file: this test boots a host
// of its own on an ext4 copy of the image (tests/testhost/start.sh
// --disk-root). The swap it turns on is the machine's until the host stops.
test('a swap file is created, read back, switched off and on, and replaced by one of another size', needsTesthost(300_000), async (t) => {
  const dir = path.join(repoRoot, 'build', 'testhost-swap');
  execFileSync('bash', [path.join(repoRoot, 'tests/testhost/start.sh'), '--disk-root', 'auto', dir], { stdio: 'ignore', timeout: 300_000 });
  t.after(() => execFileSync('bash', [path.join(repoRoot, 'tests/testhost/stop.sh'), '--clean', dir], { stdio: 'ignore' }));
  const host = readEnvFile(path.join(dir, 'env'));
  const onHost = (command) => onTesthost(command, host);
  // The areas in use, and the size of the file behind /swapfile.
  const swaps = () => onHost('swapon --show=NAME --noheadings; stat -c %s /swapfile 2>/dev/null || true').trim();
  assert.equal(swaps(), '');

  const page = await ui().newPage({ servers: [testhostServer('swap', { name: 'Swap host' }, host)], settings });
  await connect(page, 'swap');
  await openPage(page, 'system');
  await page.getByTestId('sys-swap-size').waitFor();
  const swapState = () => page.getByTestId('sys-swap-state').innerText();

  await page.getByTestId('sys-swap-size').fill('1');
  await page.getByTestId('sys-swap-create').click();
  await expectMessage(page, '1GB 스왑이 생성되었습니다.');
  assert.equal(swaps(), `/swapfile\n${1024 ** 3}`);
  assert.equal(onHost('stat -c %a /swapfile').trim(), '600');
  assert.match(onHost('cat /etc/fstab'), /^\/swapfile none swap sw 0 0$/m);
  await waitUntil(swapState, (text) => /활성\s*\d+MB \/ 1023MB/.test(text), 'the new swap read back');

  await page.getByTestId('sys-swap-switch').click();
  await expectMessage(page, '스왑이 비활성화되었습니다.');
  assert.equal(swaps(), `${1024 ** 3}`);
  await waitUntil(swapState, (text) => text.includes('비활성'), 'the switch off read back');
  await page.getByTestId('sys-swap-switch').click();
  await expectMessage(page, '스왑이 활성화되었습니다.');
  assert.equal(swaps(), `/swapfile\n${1024 ** 3}`);

  // A new size replaces the page's own file while it is in use; one fstab line stays.
  await page.getByTestId('sys-swap-size').fill('2');
  await page.getByTestId('sys-swap-create').click();
  await expectMessage(page, '2GB 스왑이 생성되었습니다.');
  assert.equal(swaps(), `/swapfile\n${2 * 1024 ** 3}`);
  assert.equal(onHost('grep -c swapfile /etc/fstab').trim(), '1');
  assert.equal(onHost('ls / | grep -c kovrane || true').trim(), '0');
  await waitUntil(swapState, (text) => text.includes('/ 2047MB'), 'the new size read back');
  await shot(page, 'system-swap');
  await page.close();
});

test('a full upgrade with a locally edited conffile completes unattended and leaves dpkg clean', needsTesthost(300_000), async () => {
  onTesthost(
    'apt-get update -q >/dev/null 2>&1 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --allow-downgrades kvt-hello=1.0 >/dev/null 2>&1',
  );
  onTesthost("echo 'greeting = edited here' > /etc/kvt-hello.conf");
  const page = await newPage();
  await openSystem(page);
  await waitUntil(
    () => page.getByTestId('sys-upgradable').innerText(),
    (text) => text === '1개 패키지',
    'one upgradable package',
  );

  await page.getByTestId('sys-update-check').click();
  await expectMessage(page, '업데이트 목록을 갱신했습니다.');

  await page.getByTestId('sys-upgrade').click();
  await waitUntil(
    () => page.getByTestId('sys-upgrade').innerText(),
    (text) => text === '진행 중...',
    'the running upgrade',
  );
  await expectMessage(page, '시스템 업그레이드가 완료되었습니다.');
  assert.equal(await page.getByTestId('sys-job').getAttribute('data-status'), '0');
  assert.match(await page.getByTestId('sys-job').innerText(), /dpkg --audit: 이상 없음/);
  assert.match(onTesthost("dpkg-query -W -f='${Version}' kvt-hello"), /^2\.0$/);
  assert.equal(onTesthost('cat /etc/kvt-hello.conf'), 'greeting = edited here\n');
  assert.equal(onTesthost('dpkg --audit'), '');
  await waitUntil(
    () => page.getByTestId('sys-upgradable').innerText(),
    (text) => text === '최신 상태',
    'nothing left to upgrade',
  );

  // A check that cannot read a source says so: the count it would have renewed is no answer.
  onTesthost("echo 'deb [trusted=yes] http://127.0.0.1:9/ kvt main' > /etc/apt/sources.list.d/kvt-broken.list");
  try {
    await page.getByTestId('sys-update-check').click();
    await expectMessage(page, /^업데이트 확인 실패: /);
    assert.equal(await page.getByTestId('sys-upgradable').innerText(), '확인 실패');
    assert.match(await page.getByTestId('sys-job').innerText(), /업데이트 확인/);
  } finally {
    onTesthost('rm -f /etc/apt/sources.list.d/kvt-broken.list');
  }

  // unattended-upgrades is not in the local repository: the failure says so.
  await page.getByTestId('sys-auto').click();
  await expectMessage(page, /^자동 업데이트 설정 실패: 종료 코드 100/);
  await page.close();
});

test('a reboot is scheduled, reported, and the host comes back', needsTesthost(240_000), async () => {
  const page = await newPage();
  await openSystem(page);
  const bootId = onTesthost('cat /proc/sys/kernel/random/boot_id').trim();

  await page.getByTestId('sys-shutdown').click();
  assert.match(await page.getByTestId('sys-shutdown-confirm').innerText(), /정말 종료\?/);
  await page.getByTestId('sys-shutdown-confirm-no').click();
  await page.getByTestId('sys-reboot').click();
  await page.getByTestId('sys-reboot-confirm-no').click();
  assert.equal(onTesthost('cat /proc/sys/kernel/random/boot_id').trim(), bootId);

  const bootedAt = path.join(testhost.SSHD_DIR, 'booted-at');
  const firstBoot = readFileSync(bootedAt, 'utf8');
  await page.getByTestId('sys-reboot').click();
  assert.match(await page.getByTestId('sys-reboot-confirm').innerText(), /정말 재부팅\?/);
  await page.getByTestId('sys-reboot-confirm-yes').click();
  await expectMessage(page, '서버가 재부팅됩니다.');

  // Nothing enters the host while it shuts down: a process entered from
  // outside at that moment can keep the old boot from ending. The launcher
  // notes each new boot in booted-at.
  await waitUntil(
    () => readFileSync(bootedAt, 'utf8'),
    (text) => text !== firstBoot,
    'the host to boot again',
    1800,
  );
  // Back when it has booted again (a new boot id) and systemd says it is up.
  const back = () => {
    try {
      return onTesthost('cat /proc/sys/kernel/random/boot_id; systemctl is-system-running || true').split('\n');
    } catch {
      return [];
    }
  };
  await waitUntil(
    back,
    ([id, state]) => id && id !== bootId && (state === 'running' || state === 'degraded'),
    'the host back from its reboot',
    1800,
  );
  await page.close();
});
