// The program's notices for the active server, floating at the window's
// lower right; one timer sweeps them while any is shown.
import { useEffect, useSyncExternalStore } from 'react';
import { currentNotices, dismissNotice, noticesFor, subscribeNotices, sweepNoticeCenter, SWEEP_MS } from './noticeCenter';
import { NoticeList } from './NoticeList';

export function NoticeHost({ serverId }: { serverId: string | null }) {
  const all = useSyncExternalStore(subscribeNotices, currentNotices);
  const hasAny = all.length > 0;
  useEffect(() => {
    if (!hasAny) return;
    const timer = window.setInterval(() => sweepNoticeCenter(), SWEEP_MS);
    return () => window.clearInterval(timer);
  }, [hasAny]);
  return <NoticeList notices={noticesFor(all, serverId)} onDismiss={dismissNotice} testId="notices" />;
}
