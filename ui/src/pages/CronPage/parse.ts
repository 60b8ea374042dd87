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

export interface CronListing {
  /** The crontab users that exist on the server. */
  present: string[];
  state: CrontabState;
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

/** The listing command's output: USER:, then CRONTAB:<base64> or NOUSER or NOCRONTAB or ERROR:<text>. */
export function parseListing(output: string): CronListing {
  const present = taggedLines(output, 'USER');
  const all = nonEmptyLines(output);
  if (all.includes('NOUSER')) return { present, state: { kind: 'absent' } };
  if (all.includes('NOCRONTAB')) return { present, state: { kind: 'entries', entries: [] } };
  const encoded = taggedLines(output, 'CRONTAB');
  if (encoded.length > 0) {
    const text = decodeBase64Utf8(encoded[0]);
    if (text === null) return { present, state: { kind: 'failed', error: '크론탭이 UTF-8 텍스트가 아닙니다' } };
    return { present, state: { kind: 'entries', entries: parseCrontab(text) } };
  }
  const error = taggedLines(output, 'ERROR').join('\n') || all.slice(-5).join('\n') || '크론탭을 읽지 못했습니다';
  return { present, state: { kind: 'failed', error } };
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
