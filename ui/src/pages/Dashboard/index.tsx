// The landing page: a live summary of the active server, or the welcome screen.
import { PendingUpdatesLine } from '../../components/PendingUpdatesLine';
import { PulseDot, RefreshButton, useActiveServer, usePendingUpdates, useStore } from '../../shell/pageContract';
import { ActivityStrip } from './ActivityStrip';
import './Dashboard.css';
import { MetricCards } from './MetricCards';
import { DisksPanel, ServicesPanel, SystemPanel } from './Panels';
import { useDashboardData } from './useDashboardData';
import { useSparkLines } from './useSparkLines';
import { Welcome } from './Welcome';

export default function Dashboard() {
  const { serverId, server, connected } = useActiveServer();
  const hasServers = useStore((state) => state.servers.length > 0);
  const status = useStore((state) => (serverId ? state.serverStatuses[serverId] : undefined));
  const { data, loading, error, refresh } = useDashboardData(serverId, connected);
  const sparks = useSparkLines(connected ? serverId : null);
  const pending = usePendingUpdates(serverId, connected);

  if (!serverId || !connected) {
    return (
      <div className="page dash-page">
        <Welcome hasServers={hasServers} onAddServer={() => useStore.getState().setCurrentPage('add-server')} />
      </div>
    );
  }

  return (
    <div className="page dash-page" data-testid="dashboard">
      <header className="page-header dash-header">
        <h1 className="page-title">대시보드</h1>
        {server && (
          <span className="page-subtitle dash-server ellipsis">
            {server.name} · {server.host}
          </span>
        )}
        {error !== null && (
          <span className="dash-error" title={error} data-testid="dash-error">
            오류
          </span>
        )}
        <span className="spacer" />
        <span className="dash-live">
          <PulseDot beat={status} /> LIVE
        </span>
        <RefreshButton onClick={refresh} busy={loading} testId="dash-refresh" />
      </header>
      <MetricCards status={status} sparks={sparks} />
      <div className="card dash-updates">
        <PendingUpdatesLine state={pending} testId="dash-updates" />
      </div>
      <ActivityStrip activity={data.activity} />
      <div className="dash-panels">
        <SystemPanel status={status} />
        <ServicesPanel services={data.services} loading={loading} />
        <DisksPanel disks={data.disks} loading={loading} />
      </div>
    </div>
  );
}
