// The process TOP panel: ordering, cut and the colour of each figure.
import type { ProcessInfo } from '../../lib/pure/records';

export type SortKey = 'cpu' | 'mem';

export const TOP_ROWS = 20;

/** Highest first by the chosen share, at most 20 rows; the list itself is not changed. */
export function topProcesses(processes: ProcessInfo[], key: SortKey): ProcessInfo[] {
  return [...processes].sort((a, b) => (b[key] ?? 0) - (a[key] ?? 0)).slice(0, TOP_ROWS);
}

/** CPU share colour: red above 50, yellow above 10, else the accent. */
export function cpuTone(cpu: number): 'red' | 'yellow' | 'accent' {
  if (cpu > 50) return 'red';
  if (cpu > 10) return 'yellow';
  return 'accent';
}

/** Memory share colour: red above 50, else dim. */
export function memTone(mem: number): 'red' | 'dim' {
  return mem > 50 ? 'red' : 'dim';
}

/** A row of the panel; `stale` when the latest list no longer holds its process. */
export interface ProcessRow extends ProcessInfo {
  stale?: boolean;
}

/**
 * The rows while the pointer rests on the list: the same processes in the
 * same places, so the button under the pointer keeps its process. Each row
 * takes its process's latest figures; one missing from the latest list (it
 * ended, or left the busiest 50) keeps its place and last figures, marked stale.
 */
export function heldRows(held: readonly ProcessInfo[], latest: readonly ProcessInfo[]): ProcessRow[] {
  const byPid = new Map(latest.map((process) => [process.pid, process]));
  return held.map((row) => byPid.get(row.pid) ?? { ...row, stale: true });
}

/** The confirmation of the kill button: the pid, then the command it ends. */
export function killQuestion(pid: number, command: string): string {
  return `PID ${pid} 종료?\n${command}`;
}
