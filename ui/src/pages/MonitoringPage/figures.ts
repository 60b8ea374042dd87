// How the page writes its numbers: current values, card texts, hover values
// and the footer.
import { formatBytes } from '../../lib/pure/format';
import type { ServerStatus } from '../../store/types';

/** One decimal and a percent sign: "12.5%". */
export function percentText(value: number): string {
  return `${value.toFixed(1)}%`;
}

/** A load average with two decimals. */
export function loadText(value: number): string {
  return value.toFixed(2);
}

/** "↓1.5 KB ↑200 B": bytes received and sent since the previous sample. */
export function networkText(received: number, sent: number): string {
  return `↓${formatBytes(received)} ↑${formatBytes(sent)}`;
}

/** A hovered point: two decimals and the chart's unit. */
export function hoverValue(value: number | null | undefined, unit: string): string {
  // null: a past range's gap (no sample: not connected or no answer), never a zero.
  if (value === null) return '—';
  return `${(value ?? 0).toFixed(2)}${unit}`;
}

/** Swap in MiB, "없음" on a host without swap. */
export function swapText(used: number, total: number): string {
  return total === 0 ? '없음' : `${used}M / ${total}M`;
}

export function swapPercent(used: number, total: number): number {
  return total === 0 ? 0 : (used / total) * 100;
}

export function sshFailureColor(failures: number): string {
  return failures > 100 ? '#ef4444' : '#22c55e';
}

/** "{unique} IP · {errors} 에러" under the request total. */
export function webTotalsNote(unique: number, errors: number): string {
  return `${unique} IP · ${errors} 에러`;
}

/** Docker's status cut to its first two words ("Up 3" of "Up 3 hours"). */
export function containerStatusWords(status: string): string {
  return status.trim().split(/\s+/).slice(0, 2).join(' ');
}

export function containerRunning(status: string): boolean {
  return status.startsWith('Up');
}

/** Footer, left: the uptime and how many points the charts hold. */
export function footerLeft(status: ServerStatus | undefined, points: number): string {
  return `${status?.uptime || '-'} · ${points} 포인트`;
}

/** Footer, right: host name, OS and kernel of the stored snapshot. */
export function footerRight(status: ServerStatus | undefined): string {
  return status ? [status.hostname, status.os_info, status.kernel].join(' · ') : '';
}
