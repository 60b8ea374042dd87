// Access-log lines (nginx and Apache share the combined format) as the
// request rows of the web panel.
import type { WebRequest } from './types';

const MAX_REQUESTS = 15;

/** One combined-format line; each field is "-" when the line does not have it. */
export function parseAccessLine(line: string): WebRequest {
  const ip = /\S+/.exec(line)?.[0] ?? '-';
  const url = /"[A-Z]+\s+(\S+)/.exec(line)?.[1] ?? '-';
  const status = /"\s+(\d{3})\s/.exec(line)?.[1] ?? '-';
  const stamp = /\[([^\]]*)\]/.exec(line)?.[1];
  const clock = stamp?.split(':');
  const time = clock && clock.length >= 3 ? `${clock[1]}:${clock[2]}` : '-';
  return { ip, url, status, time };
}

/** Newest first, at most 15; null when there is no log (the page keeps what it shows). */
export function parseWebLog(section: string): WebRequest[] | null {
  if (section === '' || section === 'NO_LOG') return null;
  return section
    .split('\n')
    .filter((line) => line.trim() !== '')
    .reverse()
    .slice(0, MAX_REQUESTS)
    .map(parseAccessLine);
}

/** Badge colour of an HTTP status: green 2xx, blue 3xx, yellow 4xx, red 5xx, dim otherwise. */
export function statusBadgeClass(status: string): string {
  if (/^2\d\d$/.test(status)) return 'badge-green';
  if (/^3\d\d$/.test(status)) return 'badge-blue';
  if (/^4\d\d$/.test(status)) return 'badge-yellow';
  if (/^5\d\d$/.test(status)) return 'badge-red';
  return 'mon-badge-dim';
}
