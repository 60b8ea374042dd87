// A small button showing only an icon: its title is its tooltip and, unless
// a longer name is given, its accessible name.
import type { MouseEvent, ReactNode } from 'react';
import './components.css';

interface IconButtonProps {
  title: string;
  /** The accessible name when the title alone does not say what it acts on. */
  label?: string;
  onClick(event: MouseEvent<HTMLButtonElement>): void;
  disabled?: boolean;
  /** Replaces the quiet look (btn-ghost), e.g. with btn-danger or btn-primary. */
  className?: string;
  testId?: string;
  children: ReactNode;
}

export function IconButton({ title, label, onClick, disabled, className, testId, children }: IconButtonProps) {
  return (
    <button
      type="button"
      className={`btn btn-sm btn-icon ${className ?? 'btn-ghost'}`}
      title={title}
      aria-label={label ?? title}
      disabled={disabled}
      onClick={onClick}
      data-testid={testId}
    >
      {children}
    </button>
  );
}
