// The firewall must never cut the operator off. These decide, from ufw's own
// listings and sshd's ports, whether the SSH ports stay open after a change.
// They are conservative both ways: enabling counts only a rule that lets
// anyone in on TCP to the port and is not preceded by one that turns everyone
// away (ufw takes the first match); deleting keeps any rule that lets someone
// in, since a rule for some sources may be the operator's only way in.
import { lines, tokens } from '../../lib/pure/parse';

/** Ports of a ufw target such as "22/tcp", "22", "1000:2000/tcp", "22,80/tcp" or the "OpenSSH" profile, for TCP. */
export function targetCovers(target: string, port: number): boolean {
  const [ports, protocol, ...rest] = target.split('/');
  if (rest.length || (protocol !== undefined && protocol !== 'tcp')) return false;
  if (ports === 'OpenSSH') return port === 22;
  return ports.split(',').some((part) => {
    const range = /^(\d+)(?::(\d+))?$/.exec(part);
    if (!range) return false;
    const low = Number(range[1]);
    const high = range[2] === undefined ? low : Number(range[2]);
    return port >= low && port <= high;
  });
}

export interface AllowingRule {
  number: number;
  target: string;
  /** Where it lets in from: "Anywhere", a network, an address. */
  source: string;
  line: string;
}

// "[ 2] 22/tcp   LIMIT IN   203.0.113.0/24   # ssh": IPv4 rules that let someone in (LIMIT lets in too, slowed),
// from anywhere or from some sources, on every interface or one.
const STATUS_ALLOW = /^\[\s*(\d+)\]\s+(\S+)(?:\s+on\s+\S+)?\s+(?:ALLOW|LIMIT)\s+IN\s+(.*?)\s*(?:#.*)?$/;

/** The numbered status's IPv4 rules that let someone in, with their targets and sources. */
export function allowingRules(statusText: string): AllowingRule[] {
  const found: AllowingRule[] = [];
  for (const raw of lines(statusText)) {
    const line = raw.trimEnd();
    if (line.includes('(v6)')) continue;
    const match = STATUS_ALLOW.exec(line.trim());
    if (match) found.push({ number: Number(match[1]), target: match[2], source: match[3] || 'Anywhere', line });
  }
  return found;
}

/** What one line of `ufw show added` says of `port`/tcp for a connection from anywhere. */
export type Verdict = 'open' | 'shut' | null;

/**
 * One line of `ufw show added` ("ufw allow 22/tcp", "ufw deny 22", "ufw limit
 * OpenSSH", "ufw allow proto tcp from any to any port 22"): 'open' when it lets
 * anyone in to `port`/tcp, 'shut' when it turns everyone away there, null when
 * it does not decide for everyone (another port, outbound, some sources only,
 * one interface).
 */
export function addedRuleVerdict(line: string, port: number): Verdict {
  const words = tokens(line.replace(/\s+comment\s+.*$/, ''));
  const action = words[1];
  if (words[0] !== 'ufw' || !['allow', 'limit', 'deny', 'reject'].includes(action)) return null;
  let rest = words.slice(2);
  if (rest[0] === 'out') return null;
  if (rest[0] === 'in') rest = rest.slice(1);
  if (rest[0] === 'log' || rest[0] === 'log-all') rest = rest.slice(1);
  const verdict: Verdict = action === 'allow' || action === 'limit' ? 'open' : 'shut';
  if (rest.length === 1) return targetCovers(rest[0], port) ? verdict : null;
  // The long form: every clause must be one that holds for anyone over TCP.
  let portSpec: string | null = null;
  let app: string | null = null;
  for (let i = 0; i < rest.length; i += 2) {
    const [key, value] = [rest[i], rest[i + 1]];
    if (value === undefined) return null;
    if (key === 'from' || key === 'to') {
      if (value !== 'any') return null;
    } else if (key === 'proto') {
      if (value !== 'tcp') return null;
    } else if (key === 'port') {
      portSpec = value;
    } else if (key === 'app') {
      app = value;
    } else {
      return null; // "on eth0", "from port", anything narrower
    }
  }
  if (app !== null) return targetCovers(app, port) ? verdict : null;
  return portSpec !== null && targetCovers(portSpec, port) ? verdict : null;
}

/** The SSH ports the added rules leave shut, judged as ufw does: the first rule that decides wins. */
export function missingSshPorts(addedText: string, sshPorts: readonly number[]): number[] {
  const added = lines(addedText).map((line) => line.trim());
  return sshPorts.filter((port) => {
    for (const line of added) {
      const verdict = addedRuleVerdict(line, port);
      if (verdict !== null) return verdict === 'shut';
    }
    return true;
  });
}

/** The SSH ports: sshd's own and the one this connection was made to, each once, in order. */
export function sshPortsOf(sshdPortList: readonly number[], recordPort: number | undefined): number[] {
  const all = [...sshdPortList];
  if (recordPort && Number.isInteger(recordPort) && recordPort > 0 && recordPort <= 65535) all.push(recordPort);
  return [...new Set(all)];
}

/** The status line numbered {number} as ufw prints it now (trailing blanks cut), or null. */
export function ruleLine(statusText: string, number: number): string | null {
  const pattern = new RegExp(`^\\[\\s*${number}\\]\\s`);
  return (
    lines(statusText)
      .find((line) => pattern.test(line))
      ?.trimEnd() ?? null
  );
}

/**
 * Why rule {number} may not go while the firewall is on: it is the only rule
 * letting anyone in to an SSH port, whatever its source (a rule for one
 * network may be the operator's only way in). Null when it may go.
 */
export function deleteRefusal(statusText: string, number: number, sshPorts: readonly number[], active: boolean): string | null {
  if (!active) return null;
  const rules = allowingRules(statusText);
  const rule = rules.find((entry) => entry.number === number);
  if (!rule) return null;
  for (const port of sshPorts) {
    if (!targetCovers(rule.target, port)) continue;
    if (!rules.some((other) => other.number !== number && targetCovers(other.target, port))) {
      return `SSH 포트 ${port}/tcp를 허용하는 유일한 규칙(출발지: ${rule.source})이라 방화벽이 활성인 동안 삭제할 수 없습니다`;
    }
  }
  return null;
}
