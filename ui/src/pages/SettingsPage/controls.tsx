// The building blocks of the Settings page: a titled section around a card,
// a row of label, hint and control, and the on/off switch.
import type { ReactNode } from 'react';

export function Section({ icon, title, children, testId }: { icon: ReactNode; title: string; children: ReactNode; testId?: string }) {
  return (
    <section className="set-section" data-testid={testId}>
      <h2 className="set-section-title">
        {icon}
        <span>{title}</span>
      </h2>
      <div className="card set-card">{children}</div>
    </section>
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

export function Switch({ checked, onChange, label }: { checked: boolean; onChange: (next: boolean) => void; label: string }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      className={checked ? 'set-switch on' : 'set-switch'}
      onClick={() => onChange(!checked)}
    >
      <span className="set-switch-knob" />
    </button>
  );
}
