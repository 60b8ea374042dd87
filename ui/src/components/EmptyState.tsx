// What a list shows when it has nothing to show.
import type { ReactNode } from 'react';
import './components.css';

export function EmptyState({ icon, text, testId }: { icon?: ReactNode; text: string; testId?: string }) {
  return (
    <div className="empty-state">
      {icon}
      <span data-testid={testId}>{text}</span>
    </div>
  );
}
