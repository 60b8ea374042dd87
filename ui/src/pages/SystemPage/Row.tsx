// A labelled row of a System card: label (with an optional hint) at the left, value at the right.
import type { ReactNode } from 'react';

export function Row({ label, hint, children, testId }: { label: string; hint?: ReactNode; children: ReactNode; testId?: string }) {
  return (
    <div className="sys-row" data-testid={testId}>
      <div className="sys-label">
        <span>{label}</span>
        {hint !== undefined && <span className="sys-hint">{hint}</span>}
      </div>
      <div className="sys-value">{children}</div>
    </div>
  );
}

export const LOADING = '로딩 중...';
