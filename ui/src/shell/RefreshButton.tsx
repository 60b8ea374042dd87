// The page header's "새로고침" button; its icon turns while the refresh runs.
import { RefreshCw } from 'lucide-react';

export function RefreshButton({
  onClick,
  busy,
  testId,
  title = '새로고침',
}: {
  onClick: () => void;
  busy: boolean;
  testId: string;
  title?: string;
}) {
  return (
    <button
      type="button"
      className="btn btn-icon btn-ghost"
      title={title}
      aria-label={title}
      onClick={onClick}
      disabled={busy}
      data-testid={testId}
    >
      <RefreshCw size={15} className={busy ? 'spin' : undefined} />
    </button>
  );
}
