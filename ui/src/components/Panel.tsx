// A card with a title row (and room for buttons at its right) above its content.
import type { ReactNode } from 'react';
import './components.css';

interface PanelProps {
  title: ReactNode;
  actions?: ReactNode;
  className?: string;
  testId?: string;
  children: ReactNode;
}

export function Panel({ title, actions, className, testId, children }: PanelProps) {
  return (
    <section className={`card panel${className ? ` ${className}` : ''}`} data-testid={testId}>
      <div className="panel-head">
        <h2 className="card-title">{title}</h2>
        <span className="spacer" />
        {actions}
      </div>
      {children}
    </section>
  );
}
