// The process TOP panel: ordering, cut and the colour of each figure.
import type { ProcessInfo } from '../../lib/records';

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
