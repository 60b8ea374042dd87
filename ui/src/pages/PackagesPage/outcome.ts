// How a finished install or removal reads on its card: the job's exit status
// first, then the check of the package itself; a job the page stopped
// following is reported as such, never as done.
import type { JobResult } from '../../lib/pure/jobScript';

export type PackageAction = 'install' | 'remove';

export interface Outcome {
  ok: boolean;
  text: string;
  /** What the page did on its own on the way (such as refreshing the package lists). */
  note?: string;
}

/** Shown under an install's outcome when the package lists were refreshed before it was tried again. */
export const INDEX_UPDATED = '패키지 목록을 업데이트한 뒤 다시 시도했습니다';

const VERB: Record<PackageAction, string> = { install: '설치', remove: '제거' };

/** A failed bridge call: its text cut to 120 characters, or "오류 발생". */
export function bridgeFailure(text: string): Outcome {
  const cut = text.trim().slice(0, 120);
  return { ok: false, text: cut || '오류 발생' };
}

/** The last line the job printed that says something. */
function lastSaid(tail: readonly string[]): string {
  for (let i = tail.length - 1; i >= 0; i--) {
    const line = tail[i].trim();
    if (line) return line;
  }
  return '';
}

function failed(what: string, status: number, tail: readonly string[]): Outcome {
  const said = lastSaid(tail);
  return { ok: false, text: `${what} 실패 (종료 코드 ${status})${said ? `: ${said}` : ''}` };
}

/** The package lists could not be refreshed, so the install was not tried again. */
export function indexUpdateFailure(job: JobResult): Outcome {
  if (job.status === null) return bridgeFailure(job.error ?? '');
  return failed('패키지 목록 업데이트', job.status, job.tail);
}

/**
 * `present` is the check's answer after the job (null when the check gave none).
 */
export function jobOutcome(action: PackageAction, job: JobResult, present: boolean | null): Outcome {
  if (job.status === null) return bridgeFailure(job.error ?? '');
  if (job.status !== 0) return failed(VERB[action], job.status, job.tail);
  if (action === 'install') return present ? { ok: true, text: '설치 완료' } : { ok: false, text: '설치 확인 실패 — 다시 시도하세요' };
  return present === false ? { ok: true, text: '제거 완료' } : { ok: false, text: '제거 확인 실패' };
}

/** An install the simulation showed would take other packages along: refused, naming them. */
export function refusedInstall(removals: readonly string[]): Outcome {
  return { ok: false, text: `설치하면 다음 패키지가 제거되어 설치하지 않았습니다: ${removals.join(', ')}` };
}

/** A removal that would take a package the server cannot lose. */
export function refusedRemoval(refused: readonly string[]): Outcome {
  return { ok: false, text: `제거할 수 없습니다 — 함께 제거될 필수 패키지: ${refused.join(', ')}` };
}
