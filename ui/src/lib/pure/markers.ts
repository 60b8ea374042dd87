// The words changing commands print so the page can tell how they ended.
// A marker counts only as a line of its own: a tool that echoes a file name
// containing "KOVRANE_OK" does not make a failed command look successful.
import { lines } from './parse';

export const OK_MARKER = 'KOVRANE_OK';
export const FAIL_MARKER = 'KOVRANE_FAIL';
/** Printed as "KOVRANE_RC=<status>" where the exit status itself matters. */
export const RC_MARKER = 'KOVRANE_RC';

/** `command` followed by the success or failure marker, decided by its exit status. */
export function withMarker(command: string): string {
  return `${command}\n__kovrane_rc=$?; if [ "$__kovrane_rc" -eq 0 ]; then echo ${OK_MARKER}; else echo ${FAIL_MARKER}; fi`;
}

/** `command` followed by "KOVRANE_RC=<its exit status>". */
export function withStatus(command: string): string {
  return `${command}\necho "${RC_MARKER}=$?"`;
}

export type MarkerOutcome = 'ok' | 'fail' | 'missing';

/** The last marker line of the output decides; none at all (a run cut at the silence limit) is 'missing'. */
export function markerOutcome(output: string | null | undefined): MarkerOutcome {
  const all = lines(output).map((line) => line.trim());
  for (let i = all.length - 1; i >= 0; i--) {
    if (all[i] === OK_MARKER) return 'ok';
    if (all[i] === FAIL_MARKER) return 'fail';
  }
  return 'missing';
}

/** The exit status printed by `withStatus`, or null when the line is missing. */
export function statusOf(output: string | null | undefined): number | null {
  const prefix = `${RC_MARKER}=`;
  const all = lines(output).map((line) => line.trim());
  for (let i = all.length - 1; i >= 0; i--) {
    if (all[i].startsWith(prefix)) {
      const value = all[i].slice(prefix.length);
      if (/^\d+$/.test(value)) return Number(value);
    }
  }
  return null;
}

/** The output without marker lines: what the command itself said. */
export function withoutMarkers(output: string | null | undefined): string {
  return lines(output)
    .filter((line) => {
      const trimmed = line.trim();
      return trimmed !== OK_MARKER && trimmed !== FAIL_MARKER && !trimmed.startsWith(`${RC_MARKER}=`);
    })
    .join('\n')
    .trim();
}

/** The last `count` lines of what the command said, for a failure message. */
export function lastLines(output: string | null | undefined, count = 10): string {
  return lines(withoutMarkers(output)).slice(-count).join('\n');
}

/** The line the core puts after an output it cut at its size limit (the first bytes are kept). */
export const CUT_LINE = '... (output truncated) ...';

/** The output up to the core's cut, without the line the cut broke; `cut` says whether it was cut. */
export function beforeCut(output: string): { text: string; cut: boolean } {
  const at = output.indexOf(`\n${CUT_LINE}`);
  if (at < 0) return { text: output, cut: false };
  const kept = output.slice(0, at);
  return { text: kept.slice(0, kept.lastIndexOf('\n') + 1), cut: true };
}
