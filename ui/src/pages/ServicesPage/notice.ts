// What the operator is told after an action, decided from the marker the
// action command prints and, after a start, from the unit's state.
import { markerOutcome, withoutMarkers } from '../../lib/pure/markers';
import { keyValues } from '../../lib/pure/parse';
import type { ServiceAction } from './commands';

export interface ServiceNotice {
  success: boolean;
  text: string;
  /** A yellow note rather than a green success. */
  info?: boolean;
}

export const RELOAD_DELAY_MS = 500;
export const NOTICE_MS = 4000;
export const BRIDGE_FAILURE_NOTICE_MS = 5000;

export function actionSucceeded(output: string): boolean {
  return markerOutcome(output) === 'ok';
}

/** A start that reported success still has to be looked at: the unit may have stopped again. */
export function needsStateCheck(action: ServiceAction, output: string): boolean {
  return action === 'start' && actionSucceeded(output);
}

export interface UnitState {
  running: boolean;
  oneShot: boolean;
}

/** Reads the ActiveState= and Type= lines of the state check. */
export function parseUnitState(output: string): UnitState {
  const values = keyValues(output);
  return { running: values.ActiveState === 'active', oneShot: values.Type === 'oneshot' };
}

/**
 * The notice for a finished action command. `stateOutput` is the state
 * check's output, needed only when `needsStateCheck` said so.
 */
export function actionNotice(action: ServiceAction, name: string, output: string, stateOutput = ''): ServiceNotice {
  if (!actionSucceeded(output)) {
    const complaint = withoutMarkers(output);
    return { success: false, text: `${name} ${action} 실패: ${complaint}` };
  }
  if (action !== 'start') return { success: true, text: `${name} ${action} 완료` };
  const state = parseUnitState(stateOutput);
  if (state.running) return { success: true, text: `${name} start 완료` };
  if (state.oneShot) return { success: true, info: true, text: `${name} 실행 완료 (일회성 서비스 — 작업 후 자동 종료됨)` };
  return { success: false, text: `${name} start 명령은 성공했으나 서비스가 실행 상태를 유지하지 못했습니다` };
}

/** The notice when the call itself failed (no connection, root method missing, transport). */
export function bridgeFailureNotice(action: ServiceAction, name: string, error: string): ServiceNotice {
  return { success: false, text: `${name} ${action} 실패: ${error}` };
}
