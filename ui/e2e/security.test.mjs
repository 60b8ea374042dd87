// The Security page against the Debian 12 test server (tests/testhost), whose
// network is its own: ufw there changes only the host's rules. The firewall
// is turned on with and without an SSH rule (new SSH logins still work in both
// cases), rules are allowed and deleted, the only SSH rule is refused, sshd's
// settings come from a drop-in that overrides the main file, and fail2ban's
// ban from failed logins in a fixture log is lifted from the page.
// Everything is put back afterwards: the host is shared by the page tests.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  answerDialogs,
  connect,
  needsTesthost,
  onTesthost,
  openPage,
  serverEntry,
  shot,
  testhost,
  testhostServer,
  uiForTests,
  waitUntil,
  notices,
  waitNotice,
} from './support.mjs';

const ui = uiForTests();

const resetFirewall = () =>
  onTesthost('ufw --force reset >/dev/null; ufw disable >/dev/null; rm -f /etc/ufw/*.rules.20* /etc/ufw/*.rules.*_* 2>/dev/null; true');

async function openSecurity(page) {
  await connect(page, 'sec');
  await openPage(page, 'security');
  await page.getByTestId('security-page').waitFor();
  await waitUntil(() => page.getByTestId('security-refresh').isEnabled(), Boolean, 'the first load to end');
}

const ufwState = () => onTesthost('ufw status').split('\n')[0].trim();
const ruleTexts = (page) => page.getByTestId('security-rule').allInnerTexts();

/** Another record of the same host, connected afresh (new SSH logins still get through); then back on the firewall tab. */
async function freshLoginWorks(page, id) {
  await connect(page, id);
  await serverEntry(page, 'sec').click();
  await openPage(page, 'security');
  await page.getByTestId('security-tab-firewall').click();
}

test('the check-up, the sshd settings of a drop-in and the listening ports', needsTesthost(), async () => {
  onTesthost("printf 'PasswordAuthentication no\\nX11Forwarding NO\\nMaxAuthTries 3\\n' >/etc/ssh/sshd_config.d/00-kvt-test.conf");
  try {
    const page = await ui().newPage({
      servers: [
        testhostServer('sec', { name: 'Security host' }),
        testhostServer('sec-badroot', { name: 'Wrong sudo password', root_method: { type: 'SudoPassword', password: 'not the password' } }),
      ],
    });
    await openPage(page, 'security');
    assert.equal(await page.getByTestId('not-connected').innerText(), '서버에 연결하세요');
    // A first read that fails says so, in the core's words, instead of checking forever.
    await connect(page, 'sec-badroot');
    await openPage(page, 'security');
    assert.match(
      await waitUntil(
        () => page.getByTestId('security-page').innerText(),
        (text) => text.includes('보안 점검 실패'),
        'the failed check-up',
      ),
      /보안 점검 실패: \S/,
    );
    await openSecurity(page);
    assert.equal(await page.locator('.page-title').innerText(), '보안 관리');
    assert.deepEqual(await page.locator('.tab-bar-tab').allInnerTexts(), ['보안 점검', '방화벽', 'SSH 설정', '열린 포트']);

    const checks = await page.getByTestId('security-check').allInnerTexts();
    assert.deepEqual(
      checks.map((text) => text.replace(/\s+/g, ' ').trim()),
      [
        '방화벽 (UFW) 비활성 — 외부 접근에 노출됨',
        'SSH Root 로그인 비허용',
        // The drop-in wins over the main file's "yes", as sshd applies it.
        'SSH 비밀번호 인증 비활성 (키 인증만)',
        'SSH 포트 포트 22',
        'Fail2ban 차단된 IP 없음',
        checks[5].replace(/\s+/g, ' ').trim(),
      ],
    );
    assert.match(checks[5], /SSH 로그인 실패\s+\d+회 \(journal, 7일\)/);
    assert.equal(await page.getByTestId('security-check').first().getAttribute('data-status'), 'danger');
    assert.match(await page.getByTestId('security-banned').innerText(), /Fail2ban 차단 IP \(0\)\s+차단된 IP 없음/);
    await shot(page, 'security-overview');

    await page.getByTestId('security-tab-ssh').click();
    assert.equal(await page.locator('[data-testid="security-ssh"] .card-title').innerText(), 'SSH 설정 (/etc/ssh/sshd_config)');
    const setting = async (name) => (await page.locator(`[data-setting="${name}"]`).innerText()).split('\t').map((cell) => cell.trim());
    assert.deepEqual((await setting('PasswordAuthentication')).slice(1, 3), ['no', 'no']);
    assert.equal(await page.locator('[data-setting="PasswordAuthentication"]').getAttribute('data-ok'), 'true');
    // sshd -T prints values in lower case; "NO" in the drop-in is satisfied.
    assert.equal(await page.locator('[data-setting="X11Forwarding"]').getAttribute('data-ok'), 'true');
    assert.equal(await page.locator('[data-setting="MaxAuthTries"]').getAttribute('data-ok'), 'true');
    assert.equal(await page.locator('[data-setting="Port"]').getAttribute('data-ok'), 'false');
    await shot(page, 'security-ssh');

    await page.getByTestId('security-tab-ports').click();
    assert.match(await page.locator('[data-testid="security-ports"] .card-title').innerText(), /^열린 포트 \(\d+\)$/);
    const ports = await page.getByTestId('security-port-row').allInnerTexts();
    assert.ok(
      ports.some((line) => /^22\tTCP\tsshd\t0\.0\.0\.0$/.test(line)),
      ports.join('\n'),
    );
    assert.ok(
      ports.some((line) => /^8080\tTCP\tapache2\t\*$/.test(line)),
      ports.join('\n'),
    );
  } finally {
    onTesthost('rm -f /etc/ssh/sshd_config.d/00-kvt-test.conf && systemctl reload ssh');
  }
});

test(
  'the firewall goes on without an SSH rule only after adding one, and rules are allowed and deleted',
  needsTesthost(300_000),
  async () => {
    resetFirewall();
    // ufw takes the first match: the earlier deny would shut SSH although an allow follows.
    onTesthost('ufw deny 22 >/dev/null && ufw allow 22/tcp >/dev/null');
    try {
      const page = await ui().newPage({
        servers: [
          testhostServer('sec', { name: 'Security host' }),
          testhostServer('sec-fresh1', { name: 'Fresh login 1' }),
          testhostServer('sec-fresh2', { name: 'Fresh login 2' }),
          testhostServer('sec-fresh3', { name: 'Fresh login 3' }),
        ],
      });
      const dialogs = answerDialogs(
        page,
        (message) => !message.startsWith('SSH 포트') || dialogs.filter((seen) => seen.message.startsWith('SSH 포트')).length > 1,
      );
      await openSecurity(page);
      await page.getByTestId('security-tab-firewall').click();
      assert.equal(await page.getByTestId('security-ufw-state').innerText(), '비활성');
      assert.equal(await page.getByTestId('security-port').getAttribute('placeholder'), '포트 (예: 80, 443)');

      // Refused the first time: the firewall stays off.
      await page.getByTestId('security-ufw-toggle').click();
      await waitNotice(page, '방화벽 설정 실패: SSH 포트 22/tcp 허용 규칙이 없어 활성화하지 않았습니다');
      assert.equal(ufwState(), 'Status: inactive');
      // Accepted the second time: the rule comes first, then the firewall. The
      // tab shows the new state at once, while the slower rest of the check-up
      // (held up here by a journal that answers after 40 s) is still being read.
      onTesthost(
        'mv /usr/bin/journalctl /usr/bin/journalctl.kvt && printf \'#!/bin/sh\\nsleep 40\\nexec /usr/bin/journalctl.kvt "$@"\\n\' >/usr/bin/journalctl && chmod 755 /usr/bin/journalctl',
      );
      try {
        await page.getByTestId('security-ufw-toggle').click();
        await waitNotice(page, '✓ 방화벽 활성화');
        assert.deepEqual(
          dialogs.map((seen) => seen.message),
          ['SSH 포트 22/tcp 허용 규칙을 추가하고 활성화할까요?', 'SSH 포트 22/tcp 허용 규칙을 추가하고 활성화할까요?'],
        );
        assert.equal(ufwState(), 'Status: active');
        await waitUntil(
          () => page.getByTestId('security-ufw-state').innerText(),
          (state) => state === '활성',
          'the active badge',
          250,
        );
      } finally {
        onTesthost('mv -f /usr/bin/journalctl.kvt /usr/bin/journalctl');
      }
      const enabled = (await ruleTexts(page)).join('\n');
      assert.match(enabled, /#1\s+22\/tcp\s+ALLOW\s+Anywhere/);
      assert.match(enabled, /#2\s+22\s+DENY\s+Anywhere/);
      await freshLoginWorks(page, 'sec-fresh1');

      // The port stays in the field when adding its rule fails.
      onTesthost('chmod -x /usr/sbin/ufw');
      try {
        await page.getByTestId('security-port').fill('8082');
        await page.getByTestId('security-allow').click();
        await waitNotice(page, '규칙 추가 실패');
        assert.equal(await page.getByTestId('security-port').inputValue(), '8082');
      } finally {
        onTesthost('chmod +x /usr/sbin/ufw');
      }

      // Allow: refused input, then a port.
      for (const bad of ['0', '65536', '80a']) {
        await page.getByTestId('security-port').fill(bad);
        await page.getByTestId('security-port').press('Enter');
        await waitNotice(page, '✕ 포트: 1-65535');
      }
      await page.getByTestId('security-port').fill('8081');
      await page.getByTestId('security-protocol').selectOption('udp');
      await page.getByTestId('security-allow').click();
      await waitNotice(page, '✓ 포트 8081/udp 허용');
      assert.equal(await page.getByTestId('security-port').inputValue(), '');
      await waitUntil(
        () => ruleTexts(page),
        (texts) => texts.some((text) => text.includes('8081/udp')),
        'the new rule',
      );
      await shot(page, 'security-firewall');

      // The only SSH rule stays while the firewall is on.
      await page.getByRole('button', { name: '규칙 #1 삭제' }).click();
      await waitNotice(
        page,
        '규칙 삭제 실패: SSH 포트 22/tcp를 허용하는 유일한 규칙(출발지: Anywhere)이라 방화벽이 활성인 동안 삭제할 수 없습니다',
      );
      assert.match(onTesthost('ufw status'), /22\/tcp\s+ALLOW/);

      // Delete asks, naming the rule, and checks the number still means that rule.
      const rules = await ruleTexts(page);
      const number = Number(/#(\d+)\s+8081\/udp/.exec(rules.join('\n'))[1]);
      onTesthost('ufw insert 1 allow 9999/tcp >/dev/null'); // renumbers behind the page's back
      await page.getByRole('button', { name: `규칙 #${number} 삭제` }).click();
      await waitNotice(page, '규칙 삭제 실패: 규칙 목록이 바뀌었습니다. 새로고침 후 다시 시도하세요');
      assert.match(onTesthost('ufw status'), /8081\/udp/);
      const fresh = await waitUntil(
        () => ruleTexts(page),
        (texts) => texts.some((text) => text.includes('9999/tcp')),
        'the renumbered list',
      );
      const renumbered = Number(/#(\d+)\s+8081\/udp/.exec(fresh.join('\n'))[1]);
      await page.getByRole('button', { name: `규칙 #${renumbered} 삭제` }).click();
      await waitNotice(page, '✓ 규칙 삭제 완료');
      assert.ok(dialogs.some((seen) => seen.message === `방화벽 규칙 #${renumbered} (8081/udp ALLOW IN Anywhere)을 삭제할까요?`));
      // The IPv4 rule went; its IPv6 twin has a number of its own.
      assert.doesNotMatch(onTesthost('ufw status'), /^8081\/udp\s+ALLOW/m);

      // Disabling asks too.
      await page.getByTestId('security-ufw-toggle').click();
      await waitNotice(page, '✓ 방화벽 비활성화');
      assert.ok(dialogs.some((seen) => seen.message.startsWith('방화벽(UFW)을 비활성화할까요?')));
      assert.equal(ufwState(), 'Status: inactive');

      // With an SSH rule in place, enabling asks nothing.
      resetFirewall();
      onTesthost('ufw allow 22/tcp >/dev/null');
      const asked = dialogs.length;
      await page.getByTestId('security-refresh').click();
      await page.getByTestId('security-ufw-toggle').click();
      await waitUntil(
        () => notices(page),
        (shown) => (shown.match(/방화벽 활성화/g) ?? []).length >= 1 && ufwState() === 'Status: active',
        'the firewall to go on',
      );
      assert.equal(dialogs.length, asked, 'enabling with an SSH rule asked a question');
      await freshLoginWorks(page, 'sec-fresh2');

      // A rule for one network is the only way in here: it is not deleted either.
      resetFirewall();
      onTesthost(`ufw allow from ${testhost.TESTHOST_MACHINE_ADDR} to any port 22 proto tcp >/dev/null && ufw --force enable >/dev/null`);
      await page.getByTestId('security-refresh').click();
      await waitUntil(
        () => ruleTexts(page),
        (texts) => texts.length === 1 && texts[0].includes(testhost.TESTHOST_MACHINE_ADDR),
        'the one rule',
      );
      await page.getByRole('button', { name: '규칙 #1 삭제' }).click();
      await waitNotice(
        page,
        `규칙 삭제 실패: SSH 포트 22/tcp를 허용하는 유일한 규칙(출발지: ${testhost.TESTHOST_MACHINE_ADDR})이라 방화벽이 활성인 동안 삭제할 수 없습니다`,
      );
      await freshLoginWorks(page, 'sec-fresh3');
    } finally {
      resetFirewall();
    }
  },
);

test('a ban from failed logins in a fixture log is lifted from the page', needsTesthost(), async () => {
  // The sshd jail reads a fixture log for the test (with the dummy action, so
  // nothing reaches the host's packet filter), then gets its own settings back.
  onTesthost(
    [
      "printf '[sshd]\\nbackend = polling\\nlogpath = /var/log/kvt-fixture-auth.log\\nbanaction = dummy\\nmaxretry = 3\\n' >/etc/fail2ban/jail.d/zz-kvt-test.local",
      ': >/var/log/kvt-fixture-auth.log',
      'fail2ban-client reload >/dev/null',
      'sleep 1',
      'for i in 1 2 3 4; do echo "$(date "+%b %e %H:%M:%S") kovrane-th sshd[4242]: Failed password for root from 203.0.113.9 port 5$i ssh2" >>/var/log/kvt-fixture-auth.log; done',
    ].join(' && '),
  );
  try {
    await waitUntil(
      () => onTesthost('fail2ban-client status sshd'),
      (text) => text.includes('203.0.113.9'),
      'the ban',
      200,
    );
    const page = await ui().newPage({ servers: [testhostServer('sec', { name: 'Security host' })] });
    const dialogs = answerDialogs(page);
    await openSecurity(page);
    const fail2ban = page.getByTestId('security-check').filter({ hasText: 'Fail2ban' });
    assert.match(await fail2ban.innerText(), /1개 IP 차단중/);
    assert.match(await page.getByTestId('security-banned').innerText(), /Fail2ban 차단 IP \(1\)/);
    await shot(page, 'security-banned');
    await page.getByRole('button', { name: '203.0.113.9 해제' }).click();
    await waitNotice(page, '✓ 203.0.113.9 차단 해제');
    assert.doesNotMatch(onTesthost('fail2ban-client status sshd'), /203\.0\.113\.9/);
    await waitUntil(
      () => page.getByTestId('security-banned').innerText(),
      (text) => text.includes('차단된 IP 없음'),
      'the empty list',
    );
    assert.deepEqual(dialogs, []);
  } finally {
    onTesthost(
      'rm -f /etc/fail2ban/jail.d/zz-kvt-test.local /var/log/kvt-fixture-auth.log; fail2ban-client reload >/dev/null; fail2ban-client unban --all >/dev/null; true',
    );
  }
});
