// Reading command output: the UI's counterpart of the core's token rules.
// Output is merged (profile scripts and tools print into it), so every reader
// here tolerates stray lines, and none of them throws.

/** Lines split at line feeds, carriage returns dropped, the empty tail after a final line feed left out. */
export function lines(text: string | null | undefined): string[] {
  if (!text) return [];
  const parts = text.replace(/\r/g, '').split('\n');
  if (parts[parts.length - 1] === '') parts.pop();
  return parts;
}

/** Lines that hold more than white space, trimmed. */
export function nonEmptyLines(text: string | null | undefined): string[] {
  return lines(text)
    .map((line) => line.trim())
    .filter((line) => line !== '');
}

/**
 * The first `count - 1` white-space separated tokens of a line and, as the last
 * column, the rest of the line exactly as written (inner runs of blanks kept,
 * so "a  b" and "a b" stay apart). Null when the line has fewer than `count` tokens.
 */
export function columns(line: string, count: number): string[] | null {
  const result: string[] = [];
  let rest = line.replace(/^\s+/, '');
  while (result.length < count - 1) {
    const match = /^(\S+)\s+/.exec(rest);
    if (!match) return null;
    result.push(match[1]);
    rest = rest.slice(match[0].length);
  }
  rest = rest.replace(/\s+$/, '');
  if (rest === '') return null;
  result.push(rest);
  return result;
}

/** White-space separated tokens of a line. */
export function tokens(line: string): string[] {
  const trimmed = line.trim();
  return trimmed === '' ? [] : trimmed.split(/\s+/);
}

export type SectionStyle = 'dashes' | 'colons';

// Marker names are upper-case words, so "::1" of an IPv6 address or a "---" rule is never one.
const SECTION_MARK: Record<SectionStyle, RegExp> = {
  dashes: /---([A-Z][A-Z0-9_]*)---/g,
  colons: /::([A-Z][A-Z0-9_]*)::/g,
};

/**
 * Cuts output at its markers ("---NAME---" or "::NAME::"): each name maps to
 * the text up to the next marker or the end, trimmed. A marker counts also in
 * the middle of a line, where it lands when the command before it printed no
 * final line feed. Text before the first marker (a login banner, a profile
 * script) belongs to no section. A name that appears twice keeps its first part.
 */
export function sections(text: string | null | undefined, style: SectionStyle): Map<string, string> {
  const found = new Map<string, string>();
  const source = (text ?? '').replace(/\r/g, '');
  const marks = [...source.matchAll(SECTION_MARK[style])];
  marks.forEach((mark, index) => {
    const start = (mark.index ?? 0) + mark[0].length;
    const end = index + 1 < marks.length ? (marks[index + 1].index ?? source.length) : source.length;
    if (!found.has(mark[1])) found.set(mark[1], source.slice(start, end).trim());
  });
  return found;
}

/**
 * The lines between the first line equal to `open` and the last line equal to
 * `close` after it, or null when either is missing. For output whose middle is
 * data (rows, a log): a data line that looks like a marker cannot end it early,
 * since the real closing marker is printed after all of the data.
 */
export function linesBetween(text: string | null | undefined, open: string, close: string): string[] | null {
  const all = lines(text);
  const first = all.findIndex((line) => line.trim() === open);
  if (first < 0) return null;
  for (let last = all.length - 1; last > first; last--) {
    if (all[last].trim() === close) return all.slice(first + 1, last);
  }
  return null;
}

/** The values of lines "TAG:value" (value trimmed), in order; other lines are ignored. */
export function taggedLines(text: string | null | undefined, tag: string): string[] {
  const prefix = `${tag}:`;
  return lines(text)
    .map((line) => line.trim())
    .filter((line) => line.startsWith(prefix))
    .map((line) => line.slice(prefix.length).trim());
}

/** The first value of a tag, or null when no line carries it. */
export function tagged(text: string | null | undefined, tag: string): string | null {
  return taggedLines(text, tag)[0] ?? null;
}

/**
 * "key=value" lines as a record: the key trimmed, the value everything after
 * the first "=" (trimmed). Lines without "=" or with an empty key are ignored;
 * a later line wins.
 */
export function keyValues(text: string | null | undefined): Record<string, string> {
  const values: Record<string, string> = {};
  for (const line of lines(text)) {
    const at = line.indexOf('=');
    if (at <= 0) continue;
    const key = line.slice(0, at).trim();
    if (key === '' || /\s/.test(key)) continue;
    values[key] = line.slice(at + 1).trim();
  }
  return values;
}

/** A whole number, or `fallback` when the text is not one (the core's rule: what does not parse is 0). */
export function toInt(text: string | null | undefined, fallback = 0): number {
  const value = Number.parseInt((text ?? '').trim(), 10);
  return Number.isFinite(value) ? value : fallback;
}

/** Splits text that arrives in pieces into whole lines, keeping an unfinished last line for the next piece. */
export function lineSplitter(onLines: (lines: string[], partial: string) => void): (text: string) => void {
  let partial = '';
  return (text) => {
    const parts = (partial + text).split('\n');
    partial = parts.pop() ?? '';
    onLines(parts, partial);
  };
}
