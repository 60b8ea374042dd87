// The Packages page: the catalogue with each entry's state on the active
// server, search and category filter, and one install or removal at a time.
import { LoaderCircle, Package } from 'lucide-react';
import { useState } from 'react';
import { EmptyState } from '../../components/EmptyState';
import { FilterBar, type FilterOption } from '../../components/FilterBar';
import { PendingUpdatesLine } from '../../components/PendingUpdatesLine';
import { NotConnected, RefreshButton, useActiveServer, usePendingUpdates } from '../../shell/pageContract';
import { ALL, CATALOGUE, FILTERS, type CategoryFilter } from './catalogue';
import { groupShown } from './filter';
import { PackageCard } from './PackageCard';
import './PackagesPage.css';
import { installedCount } from './parse';
import { usePackages } from './usePackages';

const FILTER_OPTIONS: FilterOption<CategoryFilter>[] = FILTERS.map((id) => ({ id, label: id }));

export default function PackagesPage() {
  const { serverId, connected } = useActiveServer();
  const packages = usePackages(serverId, connected);
  const pending = usePendingUpdates(serverId, connected);
  const [search, setSearch] = useState('');
  const [filter, setFilter] = useState<CategoryFilter>(ALL);

  if (!serverId || !connected) return <NotConnected icon={<Package size={36} strokeWidth={1.5} />} />;

  const groups = groupShown(CATALOGUE, filter, search);
  const count = installedCount(packages.states);

  return (
    <div className="page pkg-page" data-testid="packages-page">
      <header className="page-header">
        <h1 className="page-title">패키지 관리</h1>
        {count > 0 && (
          <span className="page-subtitle" data-testid="packages-count">
            설치됨 {count}개
          </span>
        )}
        <span className="spacer" />
        <RefreshButton onClick={packages.refresh} busy={packages.scanning} testId="packages-refresh" title="설치 상태 새로고침" />
      </header>

      <PendingUpdatesLine state={pending} testId="packages-updates" />

      <FilterBar<CategoryFilter>
        search={search}
        onSearch={setSearch}
        placeholder="패키지 검색..."
        filters={FILTER_OPTIONS}
        filter={filter}
        onFilter={setFilter}
        testPrefix="packages"
      />

      {packages.scanning && (
        <div className="pkg-scanning" data-testid="packages-scanning">
          <LoaderCircle size={14} className="spin" /> 설치 상태 확인 중...
        </div>
      )}
      {packages.scanError && (
        <div className="notice notice-error pkg-scan-error" role="status" data-testid="packages-scan-error">
          ✕ 설치 상태 확인 실패: {packages.scanError}
        </div>
      )}

      {groups.length === 0 ? (
        <EmptyState icon={<Package size={28} strokeWidth={1.5} />} text="검색 결과가 없습니다" testId="packages-empty" />
      ) : (
        groups.map(([category, entries]) => (
          <section key={category} className="pkg-group" data-testid="pkg-group">
            <h2 className="pkg-group-title">
              {category} ({entries.length})
            </h2>
            <div className="pkg-grid">
              {entries.map((entry) => (
                <PackageCard
                  key={`${entry.category}:${entry.label}`}
                  entry={entry}
                  state={packages.scanned ? packages.states.get(entry.checkName) : undefined}
                  outcome={packages.outcomes.get(entry.checkName)}
                  running={packages.running}
                  progress={packages.progress}
                  confirmation={packages.confirmation}
                  previewing={packages.previewing === entry.checkName}
                  busy={packages.busy || packages.previewing !== null}
                  onInstall={() => packages.install(entry)}
                  onRemove={() => packages.askRemove(entry)}
                  onConfirm={packages.confirmRemove}
                  onCancel={packages.cancelRemove}
                />
              ))}
            </div>
          </section>
        ))
      )}
    </div>
  );
}
