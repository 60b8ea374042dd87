// The Security page: a check-up of the active server and the controls behind
// it (firewall, fail2ban bans, sshd settings, listening ports).
import { Shield } from 'lucide-react';
import { useState } from 'react';
import { TabBar } from '../../components/TabBar';
import { NotConnected, RefreshButton, useActiveServer } from '../../shell/pageContract';
import { FirewallTab } from './FirewallTab';
import { OverviewTab } from './OverviewTab';
import { PortsTab, SshTab } from './SshAndPortsTabs';
import './SecurityPage.css';
import { useSecurity } from './useSecurity';

type Tab = 'overview' | 'firewall' | 'ssh' | 'ports';

const TABS: ReadonlyArray<{ id: Tab; label: string }> = [
  { id: 'overview', label: '보안 점검' },
  { id: 'firewall', label: '방화벽' },
  { id: 'ssh', label: 'SSH 설정' },
  { id: 'ports', label: '열린 포트' },
];

export default function SecurityPage() {
  const { serverId, server, connected } = useActiveServer();
  const security = useSecurity(serverId, connected, server?.port);
  const [tab, setTab] = useState<Tab>('overview');

  if (!serverId || !connected) return <NotConnected icon={<Shield size={36} strokeWidth={1.5} />} />;

  const { data } = security;
  return (
    <div className="page sec-page" data-testid="security-page">
      <header className="page-header">
        <h1 className="page-title">보안 관리</h1>
        <span className="spacer" />
        <RefreshButton onClick={security.refresh} busy={security.loading} testId="security-refresh" />
      </header>
      <TabBar<Tab> tabs={TABS} current={tab} onSelect={setTab} testPrefix="security-tab" />
      {tab === 'overview' && (
        <OverviewTab
          data={data}
          loading={security.loading}
          error={security.error}
          runningLabel={security.runningLabel}
          onUnban={security.unban}
        />
      )}
      {tab === 'firewall' && (
        <FirewallTab
          ufw={data.ufw}
          runningLabel={security.runningLabel}
          onAllow={security.allow}
          onDelete={security.deleteRule}
          onEnable={security.enable}
          onDisable={security.disable}
        />
      )}
      {tab === 'ssh' && <SshTab ssh={data.ssh} />}
      {tab === 'ports' && <PortsTab ports={data.ports} />}
    </div>
  );
}
