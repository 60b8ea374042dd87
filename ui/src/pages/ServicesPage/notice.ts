// What the operator is told after a start that systemctl reported done: the
// unit's state decides, since a unit may stop again at once.
import { keyValues } from '../../lib/pure/parse';
import type { NoticeKind } from '../../shell/pageContract';

export interface ServiceNotice {
  success: boolean;
  text: string;
  /** A yellow note rather than a green success. */
  info?: boolean;
}

export const RELOAD_DELAY_MS = 500;
export const NOTICE_MS = 4000;
/** A failure keeps its text longer: it carries the server's complaint. */
export const FAILURE_NOTICE_MS = 5000;

export interface UnitState {
  running: boolean;
  oneShot: boolean;
}

/** Reads the ActiveState= and Type= lines of the state check. */
export function parseUnitState(output: string): UnitState {
  const values = keyValues(output);
  return { running: values.ActiveState === 'active', oneShot: values.Type === 'oneshot' };
}

/** How a start that systemctl reported done ended, by the unit's state afterwards. */
export function startNotice(name: string, stateOutput: string): { kind: NoticeKind; text: string } {
  const state = parseUnitState(stateOutput);
  if (state.running) return { kind: 'success', text: `${name} start 완료` };
  if (state.oneShot) return { kind: 'info', text: `${name} 실행 완료 (일회성 서비스 — 작업 후 자동 종료됨)` };
  return { kind: 'error', text: `${name} start 명령은 성공했으나 서비스가 실행 상태를 유지하지 못했습니다` };
}

/** The banner of a told outcome. */
export function serviceNotice(kind: NoticeKind, text: string): ServiceNotice {
  return kind === 'info' ? { success: true, info: true, text } : { success: kind === 'success', text };
}
