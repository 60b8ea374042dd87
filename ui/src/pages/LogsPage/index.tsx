// The Logs page: a live viewer over the well-known logs (or the journal where
// a file is missing) and the housekeeping of log space.
import { FileText } from 'lucide-react';
import { useState } from 'react';
import { TabBar } from '../../components/TabBar';
import { NotConnected, useActiveServer } from '../../shell/pageContract';
import { ManageTab } from './ManageTab';
import { ViewerTab } from './ViewerTab';
import './LogsPage.css';
import { useLogManagement } from './useLogManagement';
import { useLogViewer } from './useLogViewer';

type Tab = 'viewer' | 'manage';

const TABS: ReadonlyArray<{ id: Tab; label: string }> = [
  { id: 'viewer', label: '로그 뷰어' },
  { id: 'manage', label: '로그 관리' },
];

function Viewer({ serverId, connected, login, tabs }: { serverId: string; connected: boolean; login: string; tabs: React.ReactNode }) {
  const viewer = useLogViewer(serverId, connected, login);
  return <ViewerTab viewer={viewer} tabs={tabs} />;
}

function Manage({ serverId, connected, login, tabs }: { serverId: string; connected: boolean; login: string; tabs: React.ReactNode }) {
  const manage = useLogManagement(serverId, connected, login);
  return <ManageTab manage={manage} tabs={tabs} />;
}

export default function LogsPage() {
  const { serverId, server, connected } = useActiveServer();
  const [tab, setTab] = useState<Tab>('viewer');

  if (!serverId || !connected) return <NotConnected icon={<FileText size={36} strokeWidth={1.5} />} />;

  const login = server?.username ?? '';
  const tabs = <TabBar<Tab> tabs={TABS} current={tab} onSelect={setTab} testPrefix="logs-tab" />;
  return (
    <div className="page log-page" data-testid="logs-page">
      {tab === 'viewer' ? (
        <Viewer serverId={serverId} connected={connected} login={login} tabs={tabs} />
      ) : (
        <Manage serverId={serverId} connected={connected} login={login} tabs={tabs} />
      )}
    </div>
  );
}
