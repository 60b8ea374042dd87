// Readers over output captured from the test server (Debian 12 booted with systemd).
import { readFileSync } from 'node:fs';
import { expect, test } from 'vitest';
import { hasLocalhostLine, parseDnsInput, parseHostsRead, parseOverview, parsePublicIp } from './parse';
import { canonicalZone, isOfferedZone, ZONES } from './zones';

const fixture = (name: string) => readFileSync(new URL(`./fixtures/${name}.txt`, import.meta.url), 'utf8');

test('the overview of a real server', () => {
  expect(parseOverview(fixture('overview'))).toEqual({
    hostname: 'kovrane-th4',
    ip: '10.231.4.2',
    os: 'Debian GNU/Linux 12 (bookworm)',
    kernel: '6.18.44-fc-v1782',
    arch: 'x86_64',
    timezone: 'Etc/UTC',
    serverTime: '2026-12-14 15:28:25',
    ntpEnabled: true,
    ntpSynced: false,
    internalIp: '10.231.4.2',
    gateway: '',
    // The DNS probe prints no final line feed: the next marker follows on the same line.
    dns: ['10.231.4.1'],
    swap: { totalMb: 0, usedMb: 0, swapOn: false },
    lastBoot: '2026-12-14 15:26',
    upgradableCount: 1,
    autoUpdateEnabled: false,
  });
});

test('no upgrades prints 0 twice and counts 0; a cut run is no overview', () => {
  const none = fixture('overview').replace('::UPD::\n1\n', '::UPD::\n0\n0\n');
  expect(parseOverview(none)?.upgradableCount).toBe(0);
  expect(parseOverview(fixture('overview').replace('::END::', ''))).toBeNull();
});

test('the hosts file comes back byte for byte, and only from a complete read', () => {
  const read = parseHostsRead(fixture('hosts-read'));
  expect(read.ok && read.text.startsWith('127.0.0.1\tlocalhost\n127.0.1.1\tkovrane-th4\n')).toBe(true);
  expect(parseHostsRead(fixture('hosts-read').replace('::OK::', '')).ok).toBe(false);
  const latin1 = `::HOSTS::\n${btoa('caf\xe9')}\n::OK::\n::END::`;
  expect(parseHostsRead(latin1)).toEqual({ ok: false, reason: '/etc/hosts가 UTF-8이 아니어서 편집할 수 없습니다' });
});

test.each([
  ['127.0.0.1\tlocalhost\n', true],
  ['::1 localhost ip6-localhost\n', true],
  ['# 127.0.0.1 localhost\n10.0.0.1 db\n', false],
  ['127.0.0.1 localhost.localdomain\n', false],
])('localhost line in %j: %s', (text, expected) => {
  expect(hasLocalhostLine(text)).toBe(expected);
});

test('DNS input names only the invalid entries; leading zeros are invalid', () => {
  expect(parseDnsInput(' 1.1.1.1, ,8.8.8.8 ')).toEqual({ servers: ['1.1.1.1', '8.8.8.8'], invalid: [] });
  expect(parseDnsInput('1.1.1.1, 256.1.1.1, 010.0.0.1, dns.google').invalid).toEqual(['256.1.1.1', '010.0.0.1', 'dns.google']);
});

test('the public address is an address or N/A', () => {
  expect(parsePublicIp('10.231.4.2\n')).toBe('10.231.4.2');
  expect(parsePublicIp('N/A')).toBe('N/A');
  expect(parsePublicIp('<html>blocked</html>')).toBe('N/A');
});

test('time zones are sent by their canonical names', () => {
  expect(ZONES.find((zone) => zone.label === 'US/Pacific')?.zone).toBe('America/Los_Angeles');
  expect(canonicalZone('US/Eastern')).toBe('America/New_York');
  expect(isOfferedZone('Etc/UTC')).toBe(false);
  expect(ZONES).toHaveLength(14);
});
