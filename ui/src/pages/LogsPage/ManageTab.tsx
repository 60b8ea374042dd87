// Log housekeeping: how much the logs take, and emptying, archive removal,
// journal vacuum and a forced logrotate, each asked in the confirmation bar.
import { Archive, LoaderCircle, RotateCw, Trash2 } from 'lucide-react';
import type { ReactNode } from 'react';
import { ConfirmBar } from '../../components/InlineConfirm';
import { RefreshButton } from '../../shell/pageContract';
import { VACUUM_OPTIONS } from './commands';
import { sizeText, type LogFileRow } from './parse';
import { LOGROTATE_ACTION, allArchivesAction, archivesAction, emptyAction, vacuumAction, type useLogManagement } from './useLogManagement';

interface Props {
  manage: ReturnType<typeof useLogManagement>;
  tabs: ReactNode;
}

const MB = 1024 * 1024;

function sizeClass(row: LogFileRow): string {
  if (row.size > 100 * MB) return 'log-size-red';
  if (row.size > 10 * MB) return 'log-size-yellow';
  return '';
}

export function ManageTab({ manage, tabs }: Props) {
  const { data, pending, busyText } = manage;
  const busy = busyText !== undefined;
  return (
    <>
      <header className="page-header">
        <h1 className="page-title">로그</h1>
        <span className="spacer" />
        <RefreshButton onClick={manage.refresh} busy={manage.loading} testId="logs-manage-refresh" />
      </header>
      {tabs}
      {busy && (
        <div className="log-bar log-busy" data-testid="logs-busy">
          <LoaderCircle size={14} className="spin" /> {busyText}
        </div>
      )}
      {pending && (
        <ConfirmBar
          question={pending.confirmText}
          danger
          disabled={busy}
          onYes={manage.confirmPending}
          onNo={manage.cancel}
          className="log-bar log-confirm"
          testId="logs-confirm"
        />
      )}
      <div className="log-cards">
        <div className="card log-stat" data-testid="logs-total">
          <div className="log-stat-label">/var/log 전체 용량</div>
          <div className="log-stat-value">{data.total || '-'}</div>
        </div>
        {data.journal && (
          <>
            <div className="card log-stat" data-testid="logs-journal-usage">
              <div className="log-stat-label">Journal 디스크 사용</div>
              <div className="log-stat-value">{data.journal.usage}</div>
            </div>
            <div className="card log-stat" data-testid="logs-journal-oldest">
              <div className="log-stat-label">Journal 최초 기록</div>
              <div className="log-stat-value mono">{data.journal.oldest}</div>
            </div>
          </>
        )}
      </div>
      <div className="log-cards log-cards-2">
        <div className="card">
          <h2 className="card-title">Systemd Journal 정리</h2>
          <div className="log-buttons">
            {VACUUM_OPTIONS.map((option) => (
              <button
                key={option.option}
                type="button"
                className="btn btn-sm"
                disabled={busy}
                onClick={() => manage.ask(vacuumAction(option))}
                data-testid={`logs-vacuum-${option.option}`}
              >
                {option.button}
              </button>
            ))}
          </div>
        </div>
        <div className="card">
          <div className="log-card-head">
            <h2 className="card-title">Logrotate</h2>
            <span className="spacer" />
            <button
              type="button"
              className="btn btn-sm"
              disabled={busy}
              onClick={() => manage.ask(LOGROTATE_ACTION)}
              data-testid="logs-logrotate"
            >
              <RotateCw size={13} /> 강제 실행
            </button>
          </div>
          <pre className="log-rotate-status mono scroll-thin" data-testid="logs-logrotate-status">
            {data.logrotate.join('\n')}
          </pre>
        </div>
      </div>
      <div className="card">
        <div className="log-card-head">
          <h2 className="card-title">로그 파일별 관리</h2>
          <span className="spacer" />
          <button
            type="button"
            className="btn btn-sm btn-danger"
            disabled={busy || data.rows.length === 0}
            onClick={() => manage.ask(allArchivesAction(data.rows))}
            data-testid="logs-delete-all-archives"
          >
            <Trash2 size={13} /> 전체 아카이브 삭제
          </button>
        </div>
        {data.rows.length === 0 && manage.loading ? (
          <div className="log-loading">
            <LoaderCircle size={14} className="spin" /> 로딩중...
          </div>
        ) : (
          <table className="table log-table">
            <thead>
              <tr>
                <th>로그</th>
                <th>현재 크기</th>
                <th>아카이브</th>
                <th>동작</th>
              </tr>
            </thead>
            <tbody>
              {data.rows.map((row) => (
                <tr
                  key={row.id}
                  className={row.present ? undefined : 'log-row-absent'}
                  data-testid="logs-file-row"
                  data-source={row.id}
                  data-present={row.present}
                >
                  <td>
                    <div className="log-row-label">{row.label}</div>
                    <div className="mono log-row-path">{row.path}</div>
                  </td>
                  <td className={`mono ${sizeClass(row)}`}>{row.present ? sizeText(row.size) : '-'}</td>
                  <td>{row.archiveCount > 0 ? `${row.archiveCount}개 (${sizeText(row.archiveSize)})` : '-'}</td>
                  <td>
                    {row.present && (
                      <div className="log-row-actions">
                        <button
                          type="button"
                          className="btn btn-sm"
                          disabled={busy}
                          onClick={() => manage.ask(emptyAction(row))}
                          data-testid="logs-empty"
                        >
                          비우기
                        </button>
                        {row.archiveCount > 0 && (
                          <button
                            type="button"
                            className="btn btn-sm"
                            disabled={busy}
                            onClick={() => manage.ask(archivesAction(row))}
                            data-testid="logs-delete-archives"
                          >
                            <Archive size={13} /> 아카이브 삭제
                          </button>
                        )}
                      </div>
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </div>
    </>
  );
}
