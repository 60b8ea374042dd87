// A card with a title row (an icon, the title, room for buttons at its
// right) above its content. `titleAbove` sets the title over the card
// instead, as a section heading.
import type { ReactNode } from 'react';
import './components.css';

interface PanelProps {
  title: ReactNode;
  icon?: ReactNode;
  actions?: ReactNode;
  titleAbove?: boolean;
  className?: string;
  testId?: string;
  children: ReactNode;
}

export function Panel({ title, icon, actions, titleAbove, className, testId, children }: PanelProps) {
  const extra = className ? ` ${className}` : '';
  if (titleAbove) {
    return (
      <section className="panel-section" data-testid={testId}>
        <h2 className="panel-section-title">
          {icon}
          <span>{title}</span>
        </h2>
        <div className={`card${extra}`}>{children}</div>
      </section>
    );
  }
  return (
    <section className={`card panel${extra}`} data-testid={testId}>
      <div className="panel-head">
        <h2 className="card-title">
          {icon}
          {title}
        </h2>
        {actions && (
          <>
            <span className="spacer" />
            {actions}
          </>
        )}
      </div>
      {children}
    </section>
  );
}
