// Systemd services of the active server: search, filter, start, stop, restart.
import { LoaderCircle, Server } from 'lucide-react';
import { useState } from 'react';
import { EmptyState } from '../../components/EmptyState';
import { FilterBar } from '../../components/FilterBar';
import { NotConnected, RefreshButton, useActiveServer } from '../../shell/pageContract';
import { STATE_FILTERS, filterServices, type StateFilter } from './filter';
import type { ServiceNotice } from './notice';
import { ServiceTable } from './ServiceTable';
import './ServicesPage.css';
import { useServices } from './useServices';

function NoticeBanner({ notice }: { notice: ServiceNotice }) {
  const [kind, prefix] = notice.info ? ['info', 'ⓘ '] : notice.success ? ['success', '✓ '] : ['error', '✕ '];
  return (
    <div className={`notice notice-${kind} svc-notice`} role="status" data-testid="services-notice">
      {prefix}
      {notice.text}
    </div>
  );
}

export default function ServicesPage() {
  const { serverId, connected } = useActiveServer();
  const { services, loading, loaded, notice, runningAction, reload, act } = useServices(serverId, connected);
  const [search, setSearch] = useState('');
  const [filter, setFilter] = useState<StateFilter>('all');

  if (!serverId || !connected) return <NotConnected icon={<Server size={36} strokeWidth={1.5} />} />;

  const shownServices = filterServices(services, search, filter);

  return (
    <div className="page svc-page" data-testid="services-page">
      <header className="page-header">
        <h1 className="page-title">서비스 관리 (systemd)</h1>
        <span className="spacer" />
        <RefreshButton onClick={reload} busy={loading} testId="services-refresh" />
      </header>

      {notice && <NoticeBanner notice={notice} />}

      <FilterBar<StateFilter>
        search={search}
        onSearch={setSearch}
        placeholder="서비스 검색..."
        filters={STATE_FILTERS}
        filter={filter}
        onFilter={setFilter}
        testPrefix="services"
      />

      <div className="card svc-card">
        {!loaded ? (
          <EmptyState icon={<LoaderCircle size={28} strokeWidth={1.5} className="spin" />} text="로딩 중..." testId="services-loading" />
        ) : shownServices.length === 0 ? (
          <EmptyState icon={<Server size={28} strokeWidth={1.5} />} text="서비스가 없습니다" testId="services-empty" />
        ) : (
          <ServiceTable services={shownServices} runningAction={runningAction} onAction={act} />
        )}
      </div>
    </div>
  );
}
