// One catalogue entry: label, state badge, description, note, last outcome,
// live progress of its job, and the action button (with the removal list to
// confirm).
import { LoaderCircle } from 'lucide-react';
import { ConfirmBar } from '../../components/InlineConfirm';
import { JobProgress } from '../../components/JobProgress';
import type { CatalogueEntry } from './catalogue';
import type { Outcome } from './outcome';
import { isInstalled, type EntryState } from './parse';
import type { Confirmation, Progress, Running, Step } from './usePackages';

interface PackageCardProps {
  entry: CatalogueEntry;
  state: EntryState | undefined;
  outcome: Outcome | undefined;
  running: Running | undefined;
  progress: Progress | null;
  confirmation: Confirmation | null;
  previewing: boolean;
  /** Some install or removal runs: every button waits. */
  busy: boolean;
  onInstall(): void;
  onRemove(): void;
  onConfirm(): void;
  onCancel(): void;
}

const STATE_BADGE: Partial<Record<EntryState, [string, string]>> = {
  installed: ['badge-green', '설치됨'],
  held: ['badge-yellow', '설치됨 · 보류(hold)'],
  broken: ['badge-red', '설치 미완료'],
};

const STEP_TITLE: Record<Step, string> = {
  install: '설치',
  remove: '제거',
  update: '패키지 목록 업데이트 (apt-get update)',
};

export function PackageCard(props: PackageCardProps) {
  const { entry, state, outcome, running, progress, confirmation, previewing, busy } = props;
  const mine = running?.checkName === entry.checkName;
  const installed = isInstalled(state);
  const badge = state && STATE_BADGE[state];
  const asking = confirmation?.checkName === entry.checkName;

  let button;
  if (mine) {
    button = (
      <button type="button" className="btn btn-sm" disabled data-testid="pkg-action">
        <LoaderCircle size={13} className="spin" /> {running.action === 'install' ? '설치 중...' : '제거 중...'}
      </button>
    );
  } else if (state === 'unavailable') {
    button = (
      <button type="button" className="btn btn-sm" disabled data-testid="pkg-action">
        이 서버에서 설치할 수 없음
      </button>
    );
  } else if (installed || state === 'broken') {
    button = (
      <button
        type="button"
        className="btn btn-sm btn-danger"
        disabled={busy || previewing}
        onClick={props.onRemove}
        data-testid="pkg-action"
      >
        {previewing ? <LoaderCircle size={13} className="spin" /> : null}
        제거
      </button>
    );
  } else {
    button = (
      <button
        type="button"
        className="btn btn-sm btn-primary"
        disabled={busy || state === undefined}
        onClick={props.onInstall}
        data-testid="pkg-action"
      >
        설치
      </button>
    );
  }

  return (
    <div
      className={`card pkg-card${mine ? ' pkg-busy' : ''}`}
      data-testid="pkg-card"
      data-check-name={entry.checkName}
      data-state={state ?? ''}
    >
      <div className="pkg-head">
        <strong className="pkg-label">{entry.label}</strong>
        {badge && (
          <span
            className={`badge ${badge[0]}`}
            title={state === 'broken' ? 'dpkg 작업이 중간에 끊긴 상태입니다 (dpkg --configure -a)' : undefined}
          >
            {badge[1]}
          </span>
        )}
      </div>
      <div className="pkg-desc">{entry.description}</div>
      {entry.note && <span className="badge pkg-note">{entry.note}</span>}
      {outcome && (
        <div className={`pkg-outcome ${outcome.ok ? 'ok' : 'fail'}`} data-testid="pkg-outcome">
          {outcome.text}
        </div>
      )}
      {outcome?.note && (
        <div className="pkg-outcome-note" data-testid="pkg-outcome-note">
          {outcome.note}
        </div>
      )}
      {mine && progress?.checkName === entry.checkName && (
        <>
          {progress.indexUpdated && (
            <div className="pkg-step-done" data-testid="pkg-step-done">
              ✓ 패키지 목록 업데이트 완료 — 다시 설치합니다
            </div>
          )}
          <JobProgress title={STEP_TITLE[progress.step]} status={progress.status} tail={progress.tail.slice(-30)} testId="pkg-progress" />
        </>
      )}
      {asking ? (
        <ConfirmBar
          question="제거?"
          detail={
            <div className="pkg-removals" data-testid="pkg-removals">
              제거될 패키지 ({confirmation.removals.length}): {confirmation.removals.join(', ')}
            </div>
          }
          danger
          disabled={busy}
          onYes={props.onConfirm}
          onNo={props.onCancel}
          className="pkg-confirm"
          testId="pkg-confirm"
        />
      ) : (
        <div className="pkg-actions">{button}</div>
      )}
    </div>
  );
}
