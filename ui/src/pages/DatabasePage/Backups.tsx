// Dumps and restores: the running and finished work with its progress, and
// the dump files of the selected database with download, restore and remove.
import { Download, RotateCcw, Trash2, X } from 'lucide-react';
import { useEffect } from 'react';
import { JobProgress } from '../../components/JobProgress';
import { formatBytes } from '../../shell/pageContract';
import { dumpTime, shownLog } from './dumps';
import type { useDumps } from './useDumps';

type Dumps = ReturnType<typeof useDumps>;

export function WorkList({ dumps }: { dumps: Dumps }) {
  if (dumps.works.length === 0) return null;
  return (
    <div className="db-works" data-testid="db-works">
      {dumps.works.map((work) => (
        <div key={work.key} className="db-work" data-testid="db-work" data-status={work.status ?? ''}>
          <JobProgress
            title={work.progress ? `${work.title} · ${work.progress}` : work.title}
            status={work.status}
            tail={shownLog(work.tail)}
            error={work.error}
          />
          {work.status !== null && (
            <button
              type="button"
              className="btn btn-icon btn-ghost btn-sm db-work-close"
              title="닫기"
              aria-label="닫기"
              onClick={() => dumps.dismiss(work.key)}
            >
              <X size={13} />
            </button>
          )}
        </div>
      ))}
    </div>
  );
}

export function BackupsTab({ dumps, database, onRestoreUpload }: { dumps: Dumps; database: string; onRestoreUpload(): void }) {
  const { loadFiles } = dumps;
  useEffect(() => {
    void loadFiles(database);
  }, [database, loadFiles]);
  const files = dumps.files?.database === database ? dumps.files.list : [];
  return (
    <div className="db-backups">
      <div className="db-users-head">
        <h2 className="card-title">백업 파일 (/tmp)</h2>
        <span className="spacer" />
        <button type="button" className="btn btn-sm" onClick={onRestoreUpload} data-testid="db-restore-upload">
          <RotateCcw size={13} /> 파일 올려 복원
        </button>
      </div>
      {files.length === 0 ? (
        <p className="db-muted">이 데이터베이스의 백업 파일이 없습니다</p>
      ) : (
        <table className="table" data-testid="db-dump-files">
          <thead>
            <tr>
              <th>파일</th>
              <th>크기</th>
              <th>시각</th>
              <th>동작</th>
            </tr>
          </thead>
          <tbody>
            {files.map((file) => (
              <tr key={file.path} data-testid="db-dump-file" data-path={file.path}>
                <td className="mono">{file.name}</td>
                <td>{formatBytes(file.size)}</td>
                <td>{dumpTime(file.modified)}</td>
                <td className="db-account-actions">
                  <button
                    type="button"
                    className="btn btn-icon btn-ghost btn-sm db-blue"
                    title="다운로드"
                    aria-label={`${file.name} 다운로드`}
                    onClick={() => void dumps.download(file)}
                    data-testid="db-dump-download"
                  >
                    <Download size={13} />
                  </button>
                  <button
                    type="button"
                    className="btn btn-icon btn-ghost btn-sm"
                    title="이 파일로 복원"
                    aria-label={`${file.name}로 복원`}
                    onClick={() => void dumps.restore(database, { name: file.name, dump: file })}
                    data-testid="db-dump-restore"
                  >
                    <RotateCcw size={13} />
                  </button>
                  <button
                    type="button"
                    className="btn btn-icon btn-ghost btn-sm db-red"
                    title="삭제"
                    aria-label={`${file.name} 삭제`}
                    onClick={() => void dumps.removeFile(file)}
                    data-testid="db-dump-remove"
                  >
                    <Trash2 size={13} />
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}
