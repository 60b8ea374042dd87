// Readers of the System page's output. Pure; never throw.
import { base64ToBytes } from '../../lib/pure/base64';
import { lines, sections, toInt, tokens } from '../../lib/pure/parse';
import { checkIpv4 } from '../../lib/pure/validate';

export interface Overview {
  hostname: string;
  ip: string;
  os: string;
  kernel: string;
  arch: string;
  timezone: string;
  serverTime: string;
  ntpEnabled: boolean;
  ntpSynced: boolean;
  internalIp: string;
  gateway: string;
  dns: string[];
  swap: { totalMb: number; usedMb: number; swapOn: boolean };
  lastBoot: string;
  upgradableCount: number;
  autoUpdateEnabled: boolean;
}

/** The overview, or null when its closing marker is missing (the run was cut or failed early). */
export function parseOverview(text: string): Overview | null {
  const parts = sections(text, 'colons');
  if (!parts.has('END')) return null;
  const get = (name: string) => parts.get(name) ?? '';
  const [total = '', used = ''] = tokens(get('SWAP'));
  const totalMb = Math.max(0, toInt(total));
  return {
    hostname: get('HOST'),
    ip: get('IP'),
    os: get('OS'),
    kernel: get('KERNEL'),
    arch: get('ARCH'),
    timezone: get('TZ'),
    serverTime: get('TIME'),
    ntpEnabled: get('NTP') === 'yes',
    ntpSynced: get('NTPSYNC') === 'yes',
    internalIp: get('INTIP'),
    gateway: get('GW'),
    dns: get('DNS')
      .split(',')
      .map((entry) => entry.trim())
      .filter((entry) => entry !== ''),
    swap: { totalMb, usedMb: Math.max(0, toInt(used)), swapOn: totalMb > 0 },
    lastBoot: get('BOOT'),
    // grep -c prints 0 and fails, so "|| echo 0" adds a second 0: the first line counts.
    upgradableCount: Math.max(0, toInt(lines(get('UPD'))[0])),
    autoUpdateEnabled: get('AUTO') === 'yes',
  };
}

export type HostsRead = { ok: true; text: string } | { ok: false; reason: string };

/** The hosts file read as Base64: its text when the read worked and the bytes are UTF-8. */
export function parseHostsRead(text: string): HostsRead {
  const parts = sections(text, 'colons');
  if (!parts.has('OK')) return { ok: false, reason: '/etc/hosts를 읽지 못했습니다' };
  const encoded = parts.get('HOSTS') ?? '';
  let bytes: Uint8Array;
  try {
    bytes = base64ToBytes(encoded);
  } catch {
    return { ok: false, reason: '/etc/hosts를 읽지 못했습니다' };
  }
  try {
    const decoded = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    if (decoded.includes('\0')) return { ok: false, reason: '/etc/hosts에 NUL 문자가 있어 편집할 수 없습니다' };
    return { ok: true, text: decoded };
  } catch {
    return { ok: false, reason: '/etc/hosts가 UTF-8이 아니어서 편집할 수 없습니다' };
  }
}

/** The public address: the read's trimmed output, "N/A" when it printed nothing or something that is no address. */
export function parsePublicIp(text: string): string {
  const value = text.trim().split('\n').pop()?.trim() ?? '';
  return /^[0-9a-fA-F.:]+$/.test(value) ? value : 'N/A';
}

/** DNS text: comma-separated addresses, the invalid ones named. */
export function parseDnsInput(text: string): { servers: string[]; invalid: string[] } {
  const servers = text
    .split(',')
    .map((entry) => entry.trim())
    .filter((entry) => entry !== '');
  // Leading zeros are refused too: the resolver would read "010" as octal.
  return { servers, invalid: servers.filter((entry) => checkIpv4(entry) !== null) };
}

/** Whether a hosts text maps localhost (a line whose names include "localhost"). */
export function hasLocalhostLine(text: string): boolean {
  return lines(text).some((line) => {
    const words = tokens(line.replace(/#.*$/, ''));
    return words.length >= 2 && words.slice(1).includes('localhost');
  });
}
