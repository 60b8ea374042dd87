// "업데이트 {n}개 · 보안 {m}개" with the list folded under it and the check buttons.
import { useState } from 'react';
import { pendingUpdatesText } from '../lib/pure/history';
import type { PendingUpdatesState } from '../shell/usePendingUpdates';
import './components.css';

export function PendingUpdatesLine({ state, testId }: { state: PendingUpdatesState; testId?: string }) {
  const [open, setOpen] = useState(false);
  const { updates, checking, error, check } = state;
  return (
    <div className="pending-updates" data-testid={testId}>
      <div className="pending-updates-head">
        <button type="button" className="btn btn-sm btn-ghost" disabled={!updates || updates.total === 0} onClick={() => setOpen(!open)}>
          <span
            data-testid={testId ? `${testId}-count` : undefined}
            className={updates && updates.security > 0 ? 'pending-updates-security' : ''}
          >
            {updates ? pendingUpdatesText(updates) : '업데이트 확인 전'}
          </span>
        </button>
        <span className="spacer" />
        <button
          type="button"
          className="btn btn-sm"
          disabled={checking}
          onClick={() => check(false)}
          data-testid={testId ? `${testId}-check` : undefined}
        >
          {checking ? '확인 중...' : '지금 확인'}
        </button>
        <button
          type="button"
          className="btn btn-sm btn-ghost"
          disabled={checking}
          onClick={() => check(true)}
          title="apt-get update 후 확인 (root)"
        >
          목록 새로 받기
        </button>
      </div>
      {error && <div className="notice notice-error">✕ {error}</div>}
      {open && updates && (
        <ul className="pending-updates-list mono">
          {updates.packages.map((entry) => (
            <li key={entry.package} className={entry.security ? 'pending-updates-security' : ''}>
              {entry.package} {entry.installed} → {entry.version} ({entry.origin})
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
