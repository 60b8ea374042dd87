// Readers of the Security page's output: ufw's numbered status and its added
// rules, fail2ban's banned list, sshd's settings, the listening sockets and
// the failed-login count. Pure; stray lines are ignored, nothing throws.
import { lines, nonEmptyLines, sections, tokens } from '../../lib/pure/parse';
import { checkItems, type CheckItem } from './checks';
import { sshPortsOf } from './sshGuard';

export interface FirewallRule {
  number: number;
  to: string;
  action: 'ALLOW' | 'DENY' | 'REJECT';
  from: string;
  /** The whole status line, trailing blanks cut: what a delete checks is still rule {number}. */
  line: string;
}

export interface UfwState {
  installed: boolean;
  active: boolean;
  rules: FirewallRule[];
}

export const UFW_MISSING = 'UFW 미설치';

// "[ 1] 22/tcp   ALLOW IN    Anywhere": IPv6 rules ("22/tcp (v6)"), outbound and LIMIT rules do not match.
const RULE = /^\[\s*(\d+)\]\s+(\S+)\s+(ALLOW|DENY|REJECT)\s+IN\s+(.*)$/;

export function parseUfw(text: string): UfwState {
  const rules: FirewallRule[] = [];
  for (const raw of lines(text)) {
    const line = raw.trimEnd();
    const match = RULE.exec(line.trim());
    if (match) {
      rules.push({ number: Number(match[1]), to: match[2], action: match[3] as FirewallRule['action'], from: match[4].trim(), line });
    }
  }
  return { installed: !text.includes(UFW_MISSING), active: text.includes('Status: active'), rules };
}

/** Every IPv4-looking token of fail2ban's "Banned IP list:" line. */
export function parseBanned(text: string): string[] {
  return text.match(/\b\d+\.\d+\.\d+\.\d+\b/g) ?? [];
}

export interface SshSettings {
  permitRoot: string;
  passwordAuth: string;
  pubkeyAuth: string;
  port: string;
  maxAuthTries: string;
  x11Forwarding: string;
}

export const SSH_KEYS: Record<keyof SshSettings, string> = {
  permitRoot: 'PermitRootLogin',
  passwordAuth: 'PasswordAuthentication',
  pubkeyAuth: 'PubkeyAuthentication',
  port: 'Port',
  maxAuthTries: 'MaxAuthTries',
  x11Forwarding: 'X11Forwarding',
};

/** All values of a keyword, in order: sshd takes the first, except Port, which may repeat. */
export function settingValues(text: string, key: string): string[] {
  const wanted = key.toLowerCase();
  const values: string[] = [];
  for (const line of lines(text)) {
    const words = tokens(line);
    if (words.length >= 2 && words[0].toLowerCase() === wanted) values.push(words[1]);
  }
  return values;
}

/**
 * sshd's keywords from `sshd -T` (lower-case, effective values) or from the
 * configuration text with its includes spliced in (first value wins, any
 * case); "-" for a keyword that is not there. Comments never match.
 */
export function parseSshSettings(text: string): SshSettings {
  const settings = {} as SshSettings;
  for (const [field, key] of Object.entries(SSH_KEYS) as [keyof SshSettings, string][]) {
    settings[field] = settingValues(text, key)[0] ?? '-';
  }
  return settings;
}

/** The ports sshd listens on: every Port value, 22 when none is given. */
export function sshdPorts(text: string): number[] {
  const ports = settingValues(text, 'Port')
    .map(Number)
    .filter((port) => Number.isInteger(port) && port > 0 && port <= 65535);
  return ports.length ? [...new Set(ports)] : [22];
}

export interface ListeningPort {
  port: number;
  protocol: 'TCP';
  process: string;
  address: string;
}

/** `ss -tlnp` (or netstat): the first line is the heading; the fourth field is the local address. */
export function parsePorts(text: string): ListeningPort[] {
  const ports: ListeningPort[] = [];
  for (const line of nonEmptyLines(text).slice(1)) {
    const fields = tokens(line);
    if (fields.length < 5) continue;
    const local = fields[3];
    const at = local.lastIndexOf(':');
    const port = Number.parseInt(local.slice(at + 1), 10);
    if (!(port > 0)) continue;
    const quoted = /"([^"]*)"/.exec(fields[fields.length - 1]);
    ports.push({ port, protocol: 'TCP', process: quoted ? quoted[1] : '-', address: at >= 0 ? local.slice(0, at) : '' });
  }
  return ports.sort((a, b) => a.port - b.port);
}

export interface FailedLogins {
  /** null when neither auth.log nor the journal could be read. */
  count: number | null;
  source: 'auth.log' | 'journal';
}

/** "SOURCE auth.log|journal" then the count, or "-" when nothing could be read. */
export function parseFailedLogins(text: string): FailedLogins {
  const all = nonEmptyLines(text);
  const source = all.some((line) => line === 'SOURCE journal') ? 'journal' : 'auth.log';
  const last = all[all.length - 1] ?? '-';
  return { count: /^\d+$/.test(last) ? Number(last) : null, source };
}

export interface SecurityData {
  loaded: boolean;
  ufw: UfwState;
  banned: string[];
  /** Null until sshd's settings were read. */
  ssh: SshSettings | null;
  ports: ListeningPort[];
  items: CheckItem[];
}

export const EMPTY_SECURITY: SecurityData = {
  loaded: false,
  ufw: { installed: true, active: false, rules: [] },
  banned: [],
  ssh: null,
  ports: [],
  items: [],
};

/** Reads the load's output. */
export function readLoad(output: string): SecurityData {
  const parts = sections(output, 'dashes');
  const ufw = parseUfw(parts.get('UFW') ?? '');
  const fail2banText = parts.get('F2B') ?? '';
  const banned = parseBanned(fail2banText);
  const sshText = parts.get('SSHD') ?? '';
  const ssh = parseSshSettings(sshText);
  const failed = parseFailedLogins(parts.get('FAILEDLOGIN') ?? '-');
  return {
    loaded: true,
    ufw,
    banned,
    ssh: sshText ? ssh : null,
    ports: parsePorts(parts.get('PORTS') ?? ''),
    items: checkItems({ firewallActive: ufw.active, ssh, fail2banText, banned, failed }),
  };
}

export interface FirewallFacts {
  statusText: string;
  active: boolean;
  addedText: string;
  sshPorts: number[];
}

/** Reads what the lockout checks need, read fresh just before a change. */
export function readFirewallFacts(output: string, recordPort: number | undefined): FirewallFacts {
  const parts = sections(output, 'dashes');
  const statusText = parts.get('UFW') ?? '';
  return {
    statusText,
    active: parseUfw(statusText).active,
    addedText: parts.get('ADDED') ?? '',
    sshPorts: sshPortsOf(sshdPorts(parts.get('SSHD') ?? ''), recordPort),
  };
}
