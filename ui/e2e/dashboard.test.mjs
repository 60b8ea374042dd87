// The Dashboard against the real core and the test sshd (which runs on this
// machine, so its host name and kernel are ours): the welcome screen, the live
// summary after connecting, and the way back to the welcome screen.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import os from 'node:os';
import { test } from 'node:test';
import { connect, needsSshd, passwordServer, serverEntry, shot, sshd, uiForTests, waitUntil, watchRequests } from './support.mjs';

const ui = uiForTests();

const counterValue = (page, key) =>
  page
    .getByTestId(`dash-counter-${key}`)
    .getByTestId('dash-counter-value')
    .innerText()
    .then((text) => Number(text.replace(/,/g, '')));

test('welcome, live summary of the test host, and back to welcome after 연결 해제', needsSshd(), async () => {
  let sent = [];
  const statusSentAt = [];
  const page = await ui().newPage({
    servers: [passwordServer('dash1', { name: 'Test host' })],
    beforeLoad: (p) => {
      sent = watchRequests(p);
      p.on('websocket', (socket) =>
        socket.on('framesent', (frame) => {
          if (JSON.parse(String(frame.payload)).cmd === 'get_server_status') statusSentAt.push(Date.now());
        }),
      );
    },
  });
  const main = page.getByTestId('main-area');

  const welcome = page.getByTestId('dashboard-welcome');
  await welcome.waitFor();
  const welcomeText = await welcome.innerText();
  for (const text of [
    'Kovrane',
    'Linux 서버를 한 곳에서 모니터링하고 관리하세요.',
    'SSH 연결부터 보안 점검까지, 직관적인 인터페이스로 제공합니다.',
    '서버 모니터링',
    'CPU, 메모리, 디스크 실시간 확인',
    'SSH 터미널',
    '앱에서 바로 명령어 실행',
    '보안 관리',
    '방화벽, 포트, 계정 점검',
    '또는 사이드바에서 기존 서버를 선택하세요',
  ]) {
    assert.ok(welcomeText.includes(text), `welcome screen lacks "${text}"`);
  }
  await shot(page, 'dashboard-welcome');

  await connect(page, 'dash1');
  await page.getByTestId('dashboard').waitFor();
  const header = await main.locator('.page-header').innerText();
  assert.match(header, /대시보드/);
  assert.match(header, new RegExp(`Test host · ${sshd.SSHD_HOST.replace(/\./g, '\\.')}`));
  assert.match(header, /LIVE/);

  const info = (label) => page.getByTestId(`dash-info-${label}`).innerText();
  assert.equal(
    await waitUntil(
      () => info('호스트명'),
      (text) => text !== '-',
      'the host name',
    ),
    os.hostname(),
  );
  assert.equal(await info('커널'), execFileSync('uname', ['-r'], { encoding: 'utf8' }).trim());
  assert.match(await info('로드'), /^\d+\.\d\d \/ \d+\.\d\d \/ \d+\.\d\d$/);

  const disks = page.getByTestId('dash-disk');
  await waitUntil(
    () => disks.count(),
    (count) => count >= 1,
    'a disk',
  );
  const rootDisk = await disks.first().innerText();
  assert.match(rootDisk, /\d+%/);
  assert.match(await page.getByTestId('dash-disks').locator('.card-title').innerText(), /디스크 \([1-9]\d*\)/);
  // No systemd on the test host: an empty list once the first refresh is over.
  await waitUntil(
    () => page.getByTestId('dash-services').innerText(),
    (text) => text.includes('없음'),
    'the empty service list',
  );
  assert.match(await page.getByTestId('dash-services').innerText(), /서비스 \(0\)/);

  // The activity line comes after the shell's complaints about the missing web logs.
  const processes = await waitUntil(
    () => counterValue(page, 'procs'),
    (count) => count > 1,
    'the process counter',
  );
  assert.ok(processes > 1);
  assert.ok((await counterValue(page, 'conn')) > 0, 'the socket count is read');
  assert.equal(await counterValue(page, 'webReqs'), 0);
  assert.equal(await page.getByTestId('dash-error').count(), 0);
  assert.match(await page.getByTestId('dash-card-cpu').innerText(), /\d+\.\d%/);
  assert.match(await page.getByTestId('dash-card-memory').innerText(), /\(\d+%\)/);
  await shot(page, 'dashboard-connected');

  // The 5 s timer refreshes again; the refresh button too.
  const statusCalls = () => sent.filter((request) => request.cmd === 'get_server_status').length;
  const before = statusCalls();
  await waitUntil(
    async () => statusCalls(),
    (count) => count > before,
    'a timer refresh',
  );
  // The connect flow and the Dashboard it opens share one snapshot; the next comes from the timer.
  assert.ok(statusSentAt[1] - statusSentAt[0] > 2000, `status asked twice at once: ${statusSentAt.slice(0, 2)}`);
  const activityCommands = sent.filter(
    (request) => request.cmd === 'exec_command' && request.args.command.startsWith('echo $(who | wc -l)'),
  );
  assert.ok(activityCommands.length >= 1);
  assert.ok(activityCommands.every((request) => request.args.serverId === 'dash1'));
  await page.getByTestId('dash-refresh').click();
  await waitUntil(() => page.getByTestId('dash-refresh').isEnabled(), Boolean, 'the refresh button to be enabled again');

  await serverEntry(page, 'dash1').click({ button: 'right' });
  await page.getByRole('menuitem', { name: '연결 해제' }).click();
  await welcome.waitFor();
  assert.equal(await page.getByTestId('dashboard').count(), 0);
});
