// Readers of the Logs page's output and the pure rules of its views. Pure;
// stray lines (a login banner, a profile script) are ignored.
import { lines, nonEmptyLines, sections } from '../../lib/pure/parse';
import { CUT_PREFIX, STATUS_PREFIX } from './commands';
import { SOURCES } from './sources';

export type TailState = 'ok' | 'root' | 'absent';

export interface TailResult {
  state: TailState;
  /** The path the server found (PHP-FPM's version, PM2's home), or "journal". */
  path: string;
  lines: string[];
  /** Older lines left out so the newest fit in one answer. */
  cut: number;
}

/** Null when the status line is missing (the run was cut or refused). */
export function parseTail(output: string): TailResult | null {
  const all = lines(output);
  const at = all.findIndex((line) => line.startsWith(STATUS_PREFIX));
  if (at < 0) return null;
  const status = all[at].slice(STATUS_PREFIX.length);
  const colon = status.indexOf(':');
  const state = status.slice(0, colon);
  if (state !== 'ok' && state !== 'root' && state !== 'absent') return null;
  const path = status.slice(colon + 1);
  if (state !== 'ok') return { state, path, lines: [], cut: 0 };
  const cutLine = all[at + 1]?.startsWith(CUT_PREFIX) ? all[at + 1] : null;
  const cut = cutLine ? Number(cutLine.slice(CUT_PREFIX.length)) || 0 : 0;
  return { state, path, lines: all.slice(at + (cutLine ? 2 : 1)), cut };
}

/** "512 B", "1.5 KB", "3.2 MB", "1.25 GB". */
export function sizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 ** 2) return `${(bytes / 1024).toFixed(1)} KB`;
  if (bytes < 1024 ** 3) return `${(bytes / 1024 ** 2).toFixed(1)} MB`;
  return `${(bytes / 1024 ** 3).toFixed(2)} GB`;
}

export interface LogFileRow {
  id: string;
  label: string;
  path: string;
  size: number;
  /** A file of size 0 counts as absent: nothing to empty. */
  present: boolean;
  archiveCount: number;
  archiveSize: number;
}

export interface JournalInfo {
  usage: string;
  oldest: string;
}

export interface LogOverview {
  rows: LogFileRow[];
  total: string;
  journal: JournalInfo | null;
  logrotate: string[];
}

const LOGINFO = /^LOGINFO:([a-z0-9-]+):([^:]*):(\d+):(\d+):(\d+)$/;
const USAGE = /(\d+(?:\.\d+)?\s*(?:[KMGT]i?B?)?)/i;

export function parseProbe(output: string): LogOverview {
  const parts = sections(output, 'dashes');
  const rows: LogFileRow[] = [];
  for (const line of nonEmptyLines(parts.get('FILES'))) {
    const match = LOGINFO.exec(line);
    if (!match) continue;
    const [, id, path, size, count, archived] = match;
    const label = SOURCES.find((source) => source.id === id)?.label ?? path.slice(path.lastIndexOf('/') + 1);
    rows.push({
      id,
      label,
      path,
      size: Number(size),
      present: Number(size) > 0,
      archiveCount: Number(count),
      archiveSize: Number(archived),
    });
  }
  const totalLines = nonEmptyLines(parts.get('TOTAL'));
  const usage = USAGE.exec(parts.get('JOURNAL') ?? '');
  const oldest = nonEmptyLines(parts.get('OLDEST'))[0];
  return {
    rows,
    total: totalLines[totalLines.length - 1] ?? '-',
    journal: usage ? { usage: usage[1].replace(/\s+/g, ''), oldest: oldest ? oldest.slice(0, 16) : '-' } : null,
    logrotate: nonEmptyLines(parts.get('LOGROTATE')).slice(0, 15),
  };
}

export type LineTone = 'error' | 'warn' | 'plain';

const ERROR_WORDS = /error|fail|crit|alert|emerg/i;

export function lineTone(line: string): LineTone {
  if (ERROR_WORDS.test(line)) return 'error';
  if (/warn/i.test(line)) return 'warn';
  return 'plain';
}

/** The lines containing the search text, any case; all of them without one. */
export function filterLines(all: readonly string[], search: string): readonly string[] {
  if (!search) return all;
  const needle = search.toLowerCase();
  return all.filter((line) => line.toLowerCase().includes(needle));
}
