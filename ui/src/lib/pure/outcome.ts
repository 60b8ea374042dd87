// What a finished command said: its result record, and the reading of a
// changing command's output by its markers (only a final success marker is a
// success). Pure, so parsers and tests use it without a core.
import { lastLines, markerOutcome, withoutMarkers } from './markers';

export interface CommandResult {
  stdout?: string;
  stderr?: string;
  exit_code?: number;
}

/** Secret texts by shell variable name: the command finds each file's path in "$NAME". */
export type Secrets = Record<string, string>;

export interface ActionOutcome {
  ok: boolean;
  /** What the command printed, markers left out. */
  output: string;
  /** On failure, what to show after "{what} 실패: ". */
  error: string;
}

/** The text of a rejected call (the core rejects with strings). */
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error ?? '');
}

/** Shown when a run ended without any marker and printed nothing either. */
export const NO_MARKER_TEXT = '명령이 끝을 알리지 않았습니다 (시간 초과 또는 중단)';

/** Reads a finished marked run: only a final success marker is a success. */
export function outcomeOf(stdout: string): ActionOutcome {
  const outcome = markerOutcome(stdout);
  const output = withoutMarkers(stdout);
  if (outcome === 'ok') return { ok: true, output, error: '' };
  const said = lastLines(stdout);
  if (outcome === 'missing') return { ok: false, output, error: said ? `${NO_MARKER_TEXT}\n${said}` : NO_MARKER_TEXT };
  return { ok: false, output, error: said || '실패' };
}
