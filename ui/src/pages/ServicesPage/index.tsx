// Systemd services of the active server: search, filter, start, stop, restart.
import { Search, Server } from 'lucide-react';
import { useState } from 'react';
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
  const { services, loading, notice, runningAction, reload, act } = useServices(serverId, connected);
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

      <div className="svc-toolbar">
        <label className="svc-search">
          <Search size={14} />
          <input
            className="input"
            type="search"
            placeholder="서비스 검색..."
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            data-testid="services-search"
          />
        </label>
        <div className="svc-filters" role="group">
          {STATE_FILTERS.map((entry) => (
            <button
              key={entry.id}
              type="button"
              className={`btn btn-sm svc-filter${filter === entry.id ? ' active' : ''}`}
              aria-pressed={filter === entry.id}
              onClick={() => setFilter(entry.id)}
              data-testid={`services-filter-${entry.id}`}
            >
              {entry.label}
            </button>
          ))}
        </div>
      </div>

      <div className="card svc-card">
        {shownServices.length === 0 ? (
          <div className="svc-empty">
            <Server size={28} strokeWidth={1.5} />
            <span data-testid="services-empty">서비스가 없습니다</span>
          </div>
        ) : (
          <ServiceTable
            services={shownServices}
            runningAction={runningAction}
            onAction={act}
          />
        )}
      </div>
    </div>
  );
}
