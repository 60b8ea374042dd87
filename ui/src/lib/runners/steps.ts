// Multi-step runs (site removal, application recipes, site creation): one
// server pinned for the whole run, each step judged by its marker, the run
// stopped at the first failure, and a live log of what happened.
import type { Secrets } from '../pure/outcome';
import { runMarked } from './run';

export interface Step {
  label: string;
  command: string;
  root?: boolean;
  secrets?: Secrets;
}

export type StepLogKind = 'start' | 'ok' | 'fail' | 'output' | 'stopped';

export interface StepLogLine {
  kind: StepLogKind;
  text: string;
}

export interface StepsResult {
  ok: boolean;
  /** Index of the step that failed or was not reached, -1 when all passed. */
  failedAt: number;
  error: string;
}

/** Output lines of a failed step shown in the log. */
export const FAILED_STEP_LINES = 10;

export interface RunStepsOptions {
  onLog: (line: StepLogLine) => void;
  /** Asked before every step: false stops the run (its server disconnected, the page closed). */
  keepGoing?: () => boolean;
}

export async function runSteps(serverId: string, steps: readonly Step[], options: RunStepsOptions): Promise<StepsResult> {
  const keepGoing = options.keepGoing ?? (() => true);
  for (const [index, step] of steps.entries()) {
    if (!keepGoing()) {
      options.onLog({ kind: 'stopped', text: `중단됨: ${step.label}` });
      return { ok: false, failedAt: index, error: '서버 연결이 끊겨 중단되었습니다' };
    }
    options.onLog({ kind: 'start', text: step.label });
    const outcome = await runMarked(serverId, step.command, { root: step.root, secrets: step.secrets });
    if (!outcome.ok) {
      for (const line of outcome.error.split('\n').slice(-FAILED_STEP_LINES)) options.onLog({ kind: 'output', text: line });
      options.onLog({ kind: 'fail', text: `${step.label} 실패` });
      return { ok: false, failedAt: index, error: outcome.error };
    }
    options.onLog({ kind: 'ok', text: step.label });
  }
  return { ok: true, failedAt: -1, error: '' };
}
