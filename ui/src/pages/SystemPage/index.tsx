// The System page: host, time, network, swap, power and updates of the active server.
import { Settings2 } from 'lucide-react';
import { NotConnected, RefreshButton, useActiveServer } from '../../shell/pageContract';
import { HostCard, NetworkCard, PowerCard, SwapCard, TimeCard, UpdatesCard } from './Cards';
import './SystemPage.css';
import { useSystem } from './useSystem';

export default function SystemPage() {
  const { serverId, connected } = useActiveServer();
  const system = useSystem(serverId, connected);
  if (!serverId || !connected) return <NotConnected icon={<Settings2 size={36} strokeWidth={1.5} />} />;
  const overview = system.overview;
  return (
    <div className="page sys-page" data-testid="system-page">
      <header className="page-header">
        <h1 className="page-title">시스템 설정</h1>
        {system.message && (
          <span className={`sys-message${system.message.ok ? '' : ' fail'}`} role="status" data-testid="sys-message">
            {system.message.text}
          </span>
        )}
        <span className="spacer" />
        <RefreshButton onClick={system.refresh} busy={system.loading} testId="system-refresh" />
      </header>
      <div className="sys-grid">
        <HostCard system={system} overview={overview} />
        <TimeCard system={system} overview={overview} />
        <NetworkCard system={system} overview={overview} />
        <SwapCard system={system} overview={overview} />
        <PowerCard system={system} overview={overview} />
        <UpdatesCard system={system} overview={overview} />
      </div>
    </div>
  );
}
