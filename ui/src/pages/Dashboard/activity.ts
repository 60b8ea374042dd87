// The five activity counters and the reader of the activity command's output.
import { parseLeadingInt } from '../../lib/pure/format';

export interface ActivityCounters {
  who: number;
  conn: number;
  procs: number;
  sshFails: number;
  webReqs: number;
}

export const NO_ACTIVITY: ActivityCounters = { who: 0, conn: 0, procs: 0, sshFails: 0, webReqs: 0 };

/**
 * The counters from the echo line, which is the last line of the output: the
 * terminal also carries the shell's complaints about missing log files, and
 * those come out before it. Missing or non-numeric pieces count 0.
 */
export function parseActivity(stdout: string): ActivityCounters {
  const lines = stdout.trim().split('\n');
  const pieces = lines[lines.length - 1].trim().split(/\s+/);
  const [who, conn, psLines, sshFails, webReqs] = [0, 1, 2, 3, 4].map((index) => parseLeadingInt(pieces[index]));
  // ps aux prints a header line before the processes.
  return { who, conn, procs: Math.max(0, psLines - 1), sshFails, webReqs };
}
