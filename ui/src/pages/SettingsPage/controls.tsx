// The building blocks of the Settings page: a titled section around a card,
// and a row of label, hint and control.
import type { ReactNode } from 'react';
import { Panel } from '../../components/Panel';

export function Section({ icon, title, children, testId }: { icon: ReactNode; title: string; children: ReactNode; testId?: string }) {
  return (
    <Panel titleAbove icon={icon} title={title} className="set-card" testId={testId}>
      {children}
    </Panel>
  );
}

export function SettingRow({ label, hint, children }: { label: string; hint?: string; children: ReactNode }) {
  return (
    <div className="set-row">
      <div className="set-row-text">
        <div className="set-row-label">{label}</div>
        {hint && <div className="set-row-hint">{hint}</div>}
      </div>
      <div className="set-row-control">{children}</div>
    </div>
  );
}
