// The Logs page: a live viewer over the well-known logs (or the journal where
// a file is missing) and the housekeeping of log space.
import { FileText } from 'lucide-react';
import { useState } from 'react';
import { NoticeList } from '../../components/NoticeList';
import { useNotices } from '../../components/useNotices';
import { NotConnected, useActiveServer } from '../../shell/pageContract';
import { ManageTab } from './ManageTab';
import { ViewerTab } from './ViewerTab';
import './LogsPage.css';
import { useLogManagement } from './useLogManagement';
import { useLogViewer } from './useLogViewer';

type Tab = 'viewer' | 'manage';

function Viewer({ serverId, connected, login, tabs }: { serverId: string; connected: boolean; login: string; tabs: React.ReactNode }) {
  const viewer = useLogViewer(serverId, connected, login);
  return <ViewerTab viewer={viewer} tabs={tabs} />;
}

function Manage({
  serverId,
  connected,
  login,
  tabs,
  notices,
}: {
  serverId: string;
  connected: boolean;
  login: string;
  tabs: React.ReactNode;
  notices: ReturnType<typeof useNotices>;
}) {
  const manage = useLogManagement(serverId, connected, login, notices);
  return <ManageTab manage={manage} tabs={tabs} />;
}

export default function LogsPage() {
  const { serverId, server, connected } = useActiveServer();
  const notices = useNotices();
  const [tab, setTab] = useState<Tab>('viewer');

  if (!serverId || !connected) return <NotConnected icon={<FileText size={36} strokeWidth={1.5} />} />;

  const login = server?.username ?? '';
  const tabs = (
    <nav className="log-tabs" role="tablist">
      {(
        [
          ['viewer', '로그 뷰어'],
          ['manage', '로그 관리'],
        ] as const
      ).map(([id, label]) => (
        <button
          key={id}
          type="button"
          role="tab"
          aria-selected={tab === id}
          className={`log-tab${tab === id ? ' active' : ''}`}
          onClick={() => setTab(id)}
          data-testid={`logs-tab-${id}`}
        >
          {label}
        </button>
      ))}
    </nav>
  );
  return (
    <div className="page log-page" data-testid="logs-page">
      <NoticeList notices={notices.notices} onDismiss={notices.dismiss} testId="logs-notices" />
      {tab === 'viewer' ? (
        <Viewer serverId={serverId} connected={connected} login={login} tabs={tabs} />
      ) : (
        <Manage serverId={serverId} connected={connected} login={login} tabs={tabs} notices={notices} />
      )}
    </div>
  );
}
