// The notices of a page, floating at the window's lower right corner: they
// appear and go without moving anything under the pointer.
import './components.css';
import type { Notice } from './noticeCenter';

const PREFIX = { success: '✓ ', error: '✕ ', info: 'ⓘ ' } as const;

export function NoticeList({ notices, onDismiss, testId }: { notices: readonly Notice[]; onDismiss?(id: number): void; testId?: string }) {
  if (notices.length === 0) return null;
  return (
    <div className="notice-stack" aria-live="polite" data-testid={testId}>
      {notices.map((notice) => (
        <div key={notice.id} className={`notice notice-${notice.kind}`} role="status" onClick={() => onDismiss?.(notice.id)}>
          {PREFIX[notice.kind]}
          {notice.text}
        </div>
      ))}
    </div>
  );
}
