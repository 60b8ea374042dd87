// The firewall must never cut the operator off. These decide, from ufw's own
// listings and sshd's ports, whether the SSH ports stay open after a change.
// They are conservative: a rule counts only when it lets anyone in on TCP to
// the port (a rule for some sources or one interface may not cover the
// operator, so it does not count).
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
  line: string;
}

// "[ 2] 22/tcp   LIMIT IN   Anywhere   # ssh": IPv4 rules that let anyone in (LIMIT lets in too, slowed).
const STATUS_ALLOW = /^\[\s*(\d+)\]\s+(\S+)\s+(?:ALLOW|LIMIT)\s+IN\s+Anywhere(?:\s+#.*)?$/;

/** The numbered status's rules that let anyone in, with their targets. */
export function allowingRules(statusText: string): AllowingRule[] {
  const found: AllowingRule[] = [];
  for (const raw of lines(statusText)) {
    const line = raw.trimEnd();
    const match = STATUS_ALLOW.exec(line.trim());
    if (match) found.push({ number: Number(match[1]), target: match[2], line });
  }
  return found;
}

/**
 * One line of `ufw show added` ("ufw allow 22/tcp", "ufw limit OpenSSH",
 * "ufw allow proto tcp from any to any port 22") lets anyone in to `port`/tcp.
 */
export function addedRuleCovers(line: string, port: number): boolean {
  const words = tokens(line.replace(/\s+comment\s+.*$/, ''));
  if (words[0] !== 'ufw' || (words[1] !== 'allow' && words[1] !== 'limit')) return false;
  let rest = words.slice(2);
  if (rest[0] === 'in') rest = rest.slice(1);
  if (rest.length === 1) return targetCovers(rest[0], port);
  // The long form: every clause must be one that still lets anyone in over TCP.
  let portSpec: string | null = null;
  let app: string | null = null;
  for (let i = 0; i < rest.length; i += 2) {
    const [key, value] = [rest[i], rest[i + 1]];
    if (value === undefined) return false;
    if (key === 'from' || key === 'to') {
      if (value !== 'any') return false;
    } else if (key === 'proto') {
      if (value !== 'tcp') return false;
    } else if (key === 'port') {
      portSpec = value;
    } else if (key === 'app') {
      app = value;
    } else {
      return false; // "on eth0", "from port", anything narrower
    }
  }
  if (app !== null) return targetCovers(app, port);
  return portSpec !== null && targetCovers(portSpec, port);
}

/** The SSH ports no added rule opens (what enabling the firewall would shut). */
export function missingSshPorts(addedText: string, sshPorts: readonly number[]): number[] {
  const added = lines(addedText).map((line) => line.trim());
  return sshPorts.filter((port) => !added.some((line) => addedRuleCovers(line, port)));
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
 * letting anyone in to an SSH port. Null when it may go.
 */
export function deleteRefusal(statusText: string, number: number, sshPorts: readonly number[], active: boolean): string | null {
  if (!active) return null;
  const rules = allowingRules(statusText);
  const rule = rules.find((entry) => entry.number === number);
  if (!rule) return null;
  for (const port of sshPorts) {
    if (!targetCovers(rule.target, port)) continue;
    if (!rules.some((other) => other.number !== number && targetCovers(other.target, port))) {
      return `SSH 포트 ${port}/tcp를 허용하는 유일한 규칙이라 방화벽이 활성인 동안 삭제할 수 없습니다`;
    }
  }
  return null;
}
