// Web sites of the active server: the sites nginx and Apache serve, each
// configuration editable with a safe save, and a guarded removal of a site
// with what belongs to it.
import { Globe, LoaderCircle, Server } from 'lucide-react';
import { EmptyState } from '../../components/EmptyState';
import { NotConnected, RefreshButton, useActiveServer } from '../../shell/pageContract';
import { EditorCard } from './EditorCard';
import { RemovalCard } from './RemovalCard';
import { SiteTable } from './SiteTable';
import './SitesPage.css';
import { useSites } from './useSites';

export default function SitesPage() {
  const { serverId, server, connected } = useActiveServer();
  const sites = useSites(serverId, connected, server);

  if (!serverId || !connected) return <NotConnected icon={<Server size={36} strokeWidth={1.5} />} />;

  const { scan, editor, removal, note } = sites;
  const empty = sites.loading ? (
    <div className="empty-state" data-testid="sites-scanning">
      <LoaderCircle size={20} className="spin" />
      <span>사이트 검색 중...</span>
    </div>
  ) : (
    <EmptyState
      icon={<Globe size={28} strokeWidth={1.5} className="site-empty-icon" />}
      text={'사이트가 없습니다. "사이트 추가"로 새 사이트를 만드세요.'}
      testId="sites-empty"
    />
  );

  return (
    <div className="page site-page" data-testid="sites-page">
      <header className="page-header">
        <Globe size={18} className="site-title-icon" />
        <h1 className="page-title">웹사이트</h1>
        {scan.sites.length > 0 && (
          <span className="badge" data-testid="sites-count">
            {scan.sites.length}
          </span>
        )}
        <RefreshButton onClick={sites.refresh} busy={sites.loading} testId="sites-refresh" />
        <span className="spacer" />
      </header>

      {editor && (
        <EditorCard
          editor={editor}
          saving={sites.saving}
          onChange={(content) => sites.editEditor((current) => ({ ...current, content }))}
          onSave={sites.save}
          onRevert={() => sites.editEditor((current) => ({ ...current, content: current.baseline, message: null }))}
          onClose={sites.closeEditor}
          onOpenFile={(path) =>
            sites.openEditor({ domain: editor.domain, webServer: editor.webServer, files: editor.files, configPath: path })
          }
        />
      )}

      {removal && (
        <RemovalCard
          removal={removal}
          removing={sites.removing}
          onToggle={sites.select}
          onRemove={sites.remove}
          onClose={sites.closeRemoval}
        />
      )}

      {note && (
        <div
          className={`notice ${note.ok ? 'notice-success' : 'notice-error'} site-note`}
          role="status"
          onClick={sites.dismissNote}
          data-testid="sites-note"
        >
          {note.text}
        </div>
      )}
      {sites.error && (
        <div className="notice notice-error site-note" role="alert" data-testid="sites-error">
          사이트 검색 실패: {sites.error}
        </div>
      )}
      {scan.backups.length > 0 && (
        <div className="notice notice-info site-backups" data-testid="sites-backups">
          <span>
            sites-enabled에 백업 파일이 있습니다. nginx는 이 파일도 설정으로 읽습니다:
            <span className="mono"> {scan.backups.join(', ')}</span>
          </span>
          <button
            type="button"
            className="btn btn-sm"
            disabled={sites.movingBackups}
            onClick={sites.moveBackups}
            data-testid="sites-backups-move"
          >
            백업 폴더로 옮기기
          </button>
        </div>
      )}

      <div className="card site-list">
        <SiteTable sites={scan.sites} empty={empty} onEdit={(site) => sites.openEditor(site)} onRemove={sites.openRemoval} />
      </div>
    </div>
  );
}
