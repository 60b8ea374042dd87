// The site list: domain, web server, TLS, document root and the row's two buttons.
import { Lock, Settings, Trash2 } from 'lucide-react';
import { VirtualTable, type Column } from '../../components/VirtualTable';
import type { Site } from '../../lib/pure/sites/siteList';

interface Props {
  sites: readonly Site[];
  empty: React.ReactNode;
  onEdit(site: Site): void;
  onRemove(site: Site): void;
}

export function SiteTable({ sites, empty, onEdit, onRemove }: Props) {
  const columns: Column<Site>[] = [
    {
      key: 'domain',
      title: '도메인',
      width: 'minmax(160px, 2fr)',
      render: (site) => (
        <span className="site-domain" title={site.names.join(' ')}>
          {site.domain}
        </span>
      ),
    },
    {
      key: 'server',
      title: '웹서버',
      width: '88px',
      render: (site) =>
        site.webServer === 'nginx' ? <span className="badge badge-green">Nginx</span> : <span className="badge badge-blue">Apache</span>,
    },
    {
      key: 'ssl',
      title: 'SSL',
      width: '80px',
      render: (site) =>
        site.hasSSL ? (
          <span className="badge badge-green">
            <Lock size={10} /> SSL
          </span>
        ) : (
          <span className="badge">HTTP</span>
        ),
    },
    {
      key: 'root',
      title: '문서 루트',
      width: 'minmax(140px, 2fr)',
      hideBelow: 640,
      render: (site) => <span className="mono site-root">{site.documentRoot || '-'}</span>,
    },
    {
      key: 'actions',
      title: '동작',
      width: '132px',
      align: 'right',
      render: (site) => (
        <span className="site-actions">
          <button type="button" className="btn btn-sm" onClick={() => onEdit(site)} data-testid="site-edit">
            <Settings size={13} /> 설정
          </button>
          <button
            type="button"
            className="btn btn-sm btn-icon btn-danger"
            title="삭제"
            aria-label={`${site.domain} 삭제`}
            onClick={() => onRemove(site)}
            data-testid="site-remove"
          >
            <Trash2 size={13} />
          </button>
        </span>
      ),
    },
  ];
  return (
    <VirtualTable
      rows={sites}
      columns={columns}
      rowKey={(site) => `${site.webServer}:${site.domain}`}
      rowHeight={40}
      empty={empty}
      testId="sites-table"
      recycleRows
    />
  );
}
