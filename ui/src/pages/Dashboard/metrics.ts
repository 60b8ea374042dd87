// What the cards and panels show for a status snapshot (none stored yet: undefined).
import { formatBytes, percentOf, usageColor } from '../../lib/pure/format';
import type { ServerStatus } from '../../store/types';
import type { DiskInfo } from '../../lib/pure/records';

export type MetricKind = 'cpu' | 'memory' | 'disk' | 'network';

export interface MetricCard {
  kind: MetricKind;
  label: string;
  value: string;
  /** Width of the thin bar in percent; null draws no bar. */
  bar: number | null;
  color: string;
  /** The second line, only once a status is stored. */
  detail: string | null;
}

const number = (value: number | null | undefined): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

function barOf(percent: number): number | null {
  return percent > 0 ? Math.min(100, percent) : null;
}

/**
 * The root filesystem's share of use as df prints it, so the card agrees with
 * the disk panel: used / (used + available), rounded up, the blocks reserved
 * for root left out. Used / total when the core did not send the available bytes.
 */
export function diskPercent(status: ServerStatus): number {
  const used = number(status.disk_used);
  const available = status.disk_available;
  if (typeof available !== 'number' || used + available === 0) return percentOf(used, status.disk_total);
  return Math.ceil((used * 100) / (used + available));
}

export function metricCards(status: ServerStatus | undefined): MetricCard[] {
  const cpu = number(status?.cpu_percent);
  const memoryPercent = status ? percentOf(status.memory_used, status.memory_total) : 0;
  const diskShare = status ? diskPercent(status) : 0;
  return [
    {
      kind: 'cpu',
      label: 'CPU',
      value: `${cpu.toFixed(1)}%`,
      bar: barOf(cpu),
      color: '#6366f1',
      detail: status ? `로드 ${number(status.load_avg?.[0]).toFixed(2)}` : null,
    },
    {
      kind: 'memory',
      label: '메모리',
      value: status ? formatBytes(status.memory_used) : '-',
      bar: barOf(memoryPercent),
      color: '#22c55e',
      detail: status ? `/ ${formatBytes(status.memory_total)} (${memoryPercent}%)` : null,
    },
    {
      kind: 'disk',
      label: '디스크',
      value: status ? formatBytes(status.disk_used) : '-',
      bar: barOf(diskShare),
      color: '#eab308',
      detail: status ? `/ ${formatBytes(status.disk_total)} (${diskShare}%)` : null,
    },
    {
      kind: 'network',
      label: '네트워크',
      value: status ? `↓${formatBytes(status.net_rx)}` : '-',
      bar: null,
      color: '#3b82f6',
      detail: status ? `↑${formatBytes(status.net_tx)}` : null,
    },
  ];
}

/** The three load averages to two decimals, "-" before any status. */
export function loadText(status: ServerStatus | undefined): string {
  if (!status) return '-';
  return [0, 1, 2].map((index) => number(status.load_avg?.[index]).toFixed(2)).join(' / ');
}

export interface InfoRow {
  label: string;
  value: string;
}

const shown = (text: string | undefined): string => (text ? text : '-');

export function systemRows(status: ServerStatus | undefined): InfoRow[] {
  return [
    { label: '호스트명', value: shown(status?.hostname) },
    { label: 'OS', value: shown(status?.os_info) },
    { label: '커널', value: shown(status?.kernel) },
    { label: '업타임', value: shown(status?.uptime) },
    { label: '로드', value: loadText(status) },
  ];
}

/** A service counts as up when systemd says it is running or active. */
export function isServiceUp(status: string): boolean {
  return status === 'running' || status === 'active';
}

export interface DiskView {
  mountPoint: string;
  filesystem: string;
  percentText: string;
  bar: number;
  color: string;
  usage: string;
}

export function diskView(disk: DiskInfo): DiskView {
  const percent = number(disk.percent);
  return {
    mountPoint: disk.mount_point,
    filesystem: disk.filesystem,
    percentText: `${percent}%`,
    bar: Math.max(0, Math.min(100, percent)),
    color: usageColor(percent),
    usage: `${formatBytes(disk.used)} / ${formatBytes(disk.total)}`,
  };
}
