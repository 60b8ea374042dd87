// Reading crontabs and describing schedules. A crontab arrives in Base64 so
// that it is byte for byte the file (the command path drops carriage returns
// and escape sequences): entries keep the line exactly as written, which is
// what delete matches and what run-now runs.
import { decodeBase64Utf8 } from '../../lib/pure/base64';
import { nonEmptyLines, taggedLines } from '../../lib/pure/parse';

export { decodeBase64Utf8 };

export interface CronEntry {
  /** The first five fields joined with single spaces. */
  schedule: string;
  /** Everything after the fifth field, as written. */
  command: string;
  /** The whole line as written (tabs and runs of blanks kept). */
  raw: string;
  /** 1-based line number in the crontab. */
  line: number;
}

export type CrontabState = { kind: 'entries'; entries: CronEntry[] } | { kind: 'absent' } | { kind: 'failed'; error: string };

/** A line of a system crontab: it names the account it runs as. */
export interface SystemEntry {
  schedule: string;
  user: string;
  command: string;
  line: number;
}

/** A system crontab (/etc/crontab, /etc/cron.d/*), shown as read. */
export interface SystemTab {
  file: string;
  entries: SystemEntry[];
}

export interface CronListing {
  /** The accounts a crontab is offered for, as the server lists them. */
  present: string[];
  state: CrontabState;
  /** The system crontabs with at least one entry. */
  system: SystemTab[];
}

const ASSIGNMENT = /^[A-Za-z_][A-Za-z0-9_]*\s*=/;
const FIELD = /^(\S+)[ \t]+/;

/** One crontab line as an entry, or null for comments, blank lines, variables and "@" schedules. */
export function parseCronLine(raw: string, line: number): CronEntry | null {
  const text = raw.replace(/^[ \t]+/, '');
  if (text === '' || text.startsWith('#') || text.startsWith('@') || ASSIGNMENT.test(text)) return null;
  const fields: string[] = [];
  let rest = text;
  while (fields.length < 5) {
    const match = FIELD.exec(rest);
    if (!match) return null;
    fields.push(match[1]);
    rest = rest.slice(match[0].length);
  }
  const command = rest.replace(/[ \t]+$/, '');
  if (command === '') return null;
  return { schedule: fields.join(' '), command, raw, line };
}

/** The entries of a crontab's text (split at line feeds only: a stray carriage return stays part of its line). */
export function parseCrontab(text: string): CronEntry[] {
  return text.split('\n').flatMap((raw, index) => parseCronLine(raw, index + 1) ?? []);
}

/** The entries of a system crontab's text: after the schedule, the account, then the command. */
export function parseSystemTab(text: string): SystemEntry[] {
  return parseCrontab(text).flatMap((entry) => {
    const match = /^(\S+)[ \t]+(\S.*)$/.exec(entry.command);
    return match ? [{ schedule: entry.schedule, user: match[1], command: match[2], line: entry.line }] : [];
  });
}

/** "SYSTAB:<base64>:<path>" lines: each system crontab that has entries, in the order listed. */
function systemTabs(output: string): SystemTab[] {
  return taggedLines(output, 'SYSTAB').flatMap((tagged) => {
    const colon = tagged.indexOf(':');
    const text = decodeBase64Utf8(tagged.slice(0, colon));
    const entries = colon > 0 && text !== null ? parseSystemTab(text) : [];
    return entries.length ? [{ file: tagged.slice(colon + 1), entries }] : [];
  });
}

/** The listing command's output: USER: and SYSTAB: lines, then CRONTAB:<base64> or NOUSER or NOCRONTAB or ERROR:<text>. */
export function parseListing(output: string): CronListing {
  const present = taggedLines(output, 'USER');
  const system = systemTabs(output);
  const all = nonEmptyLines(output);
  const listing = (state: CrontabState): CronListing => ({ present, state, system });
  if (all.includes('NOUSER')) return listing({ kind: 'absent' });
  if (all.includes('NOCRONTAB')) return listing({ kind: 'entries', entries: [] });
  const encoded = taggedLines(output, 'CRONTAB');
  if (encoded.length > 0) {
    const text = decodeBase64Utf8(encoded[0]);
    if (text === null) return listing({ kind: 'failed', error: '크론탭이 UTF-8 텍스트가 아닙니다' });
    return listing({ kind: 'entries', entries: parseCrontab(text) });
  }
  const error = taggedLines(output, 'ERROR').join('\n') || all.slice(-5).join('\n') || '크론탭을 읽지 못했습니다';
  return listing({ kind: 'failed', error });
}

/** A schedule in words, or the expression itself. */
export function describeSchedule(expression: string): string {
  const parts = expression.split(' ');
  if (parts.length !== 5) return expression;
  const [m, h, dom, mon, dow] = parts;
  const mm = m.padStart(2, '0');
  if (expression === '* * * * *') return '매 분';
  if (m.startsWith('*/')) return `매 ${m.slice(2)}분마다`;
  if (h === '*' && m !== '*') return `매 시간 ${m}분`;
  if (dom === '*' && mon === '*' && dow === '*') return `매일 ${h}:${mm}`;
  if (dow === '0') return `매주 일요일 ${h}:${mm}`;
  if (dom === '1' && mon === '*') return `매월 1일 ${h}:${mm}`;
  return expression;
}
