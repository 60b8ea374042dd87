// Small helpers every page shares.

const UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

/** 1536 → "1.5 KB"; 0 → "0 B". Values past the terabyte stay in TB. */
export function formatBytes(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes === 0) return '0 B';
  const sign = bytes < 0 ? '-' : '';
  const n = Math.abs(bytes);
  const index = Math.min(UNITS.length - 1, Math.max(0, Math.floor(Math.log(n) / Math.log(1024))));
  const value = Math.round((n / 1024 ** index) * 10) / 10;
  return `${sign}${String(value).replace(/\.0$/, '')} ${UNITS[index]}`;
}

/** used / total as a whole percentage; 0 when there is no total. */
export function percentOf(used: number, total: number): number {
  if (!total) return 0;
  return Math.round((used / total) * 100);
}

/** Red from 90 %, amber from 70 %, green below. */
export function usageColor(percent: number): string {
  if (percent >= 90) return '#ef4444';
  if (percent >= 70) return '#f59e0b';
  return '#22c55e';
}

/** Time in base 36 plus up to nine random base-36 characters. */
export function newId(): string {
  return Date.now().toString(36) + Math.random().toString(36).slice(2, 11);
}

/** Leading decimal digits after optional blanks and sign, as the UI reads every count; 0 when none. */
export function parseLeadingInt(text: string | undefined | null): number {
  const match = /^\s*([+-]?\d+)/.exec(text ?? '');
  return match ? Number.parseInt(match[1], 10) : 0;
}
