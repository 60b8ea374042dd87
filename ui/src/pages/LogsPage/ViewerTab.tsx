// The log viewer: a button per source, a search field and the tail of the
// chosen source. A source the server does not have offers the journal's share
// of the same messages.
import { FileText, Pause, Play } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { FilterBar } from '../../components/FilterBar';
import { RefreshButton } from '../../shell/pageContract';
import { LogLines } from './LogLines';
import { filterLines } from './parse';
import { LINE_COUNTS, SOURCES, sourceById } from './sources';
import type { useLogViewer } from './useLogViewer';

interface Props {
  viewer: ReturnType<typeof useLogViewer>;
  tabs: ReactNode;
}

export function ViewerTab({ viewer, tabs }: Props) {
  const [search, setSearch] = useState('');
  const { choice, result } = viewer;
  const source = sourceById(choice.sourceId) ?? SOURCES[0];
  const shownLines = result ? filterLines(result.lines, search) : [];
  return (
    <>
      <header className="page-header">
        <h1 className="page-title">로그</h1>
        <span className="spacer" />
        <select
          className="select log-count"
          value={viewer.count}
          onChange={(event) => viewer.setCount(Number(event.target.value))}
          data-testid="logs-count"
        >
          {LINE_COUNTS.map((count) => (
            <option key={count} value={count}>
              {count}줄
            </option>
          ))}
        </select>
        <button
          type="button"
          className={`btn btn-sm ${viewer.live ? 'log-live' : 'log-paused'}`}
          onClick={() => viewer.setLive(!viewer.live)}
          data-testid="logs-live"
          aria-pressed={viewer.live}
        >
          {viewer.live ? <Pause size={13} /> : <Play size={13} />}
          {viewer.live ? '실시간' : '일시정지'}
        </button>
        <RefreshButton onClick={viewer.refresh} busy={viewer.loading} testId="logs-refresh" />
      </header>
      {tabs}
      <div className="log-sources" role="group">
        {SOURCES.map((entry) => (
          <button
            key={entry.id}
            type="button"
            className={`btn btn-sm log-source${entry.id === choice.sourceId ? ' active' : ''}`}
            aria-pressed={entry.id === choice.sourceId}
            onClick={() => viewer.setChoice({ sourceId: entry.id, journal: false })}
            title={entry.path}
            data-testid={`logs-source-${entry.id}`}
          >
            <FileText size={13} /> {entry.label}
          </button>
        ))}
      </div>
      <div className="log-toolbar">
        <FilterBar search={search} onSearch={setSearch} placeholder="로그 내 검색..." testPrefix="logs" />
        <span className="log-where mono" data-testid="logs-where">
          {choice.journal || result?.missing ? `journalctl ${source.journal ?? ''}`.trim() : (result?.path ?? source.path)}
        </span>
        {choice.journal && (
          <button type="button" className="btn btn-sm btn-ghost" onClick={() => viewer.setChoice({ sourceId: source.id, journal: false })}>
            파일로 돌아가기
          </button>
        )}
      </div>
      {result?.state === 'absent' ? (
        <div className="log-panel log-absent" data-testid="logs-absent">
          <div>로그 파일을 찾을 수 없습니다</div>
          {source.journal !== null && (
            <button
              type="button"
              className="btn btn-sm btn-primary"
              onClick={() => viewer.setChoice({ sourceId: source.id, journal: true })}
              data-testid="logs-use-journal"
            >
              Journal에서 보기 (journalctl {source.journal || '전체'})
            </button>
          )}
        </div>
      ) : (
        <>
          {result?.missing && (
            <div className="log-note" data-testid="logs-journal-instead">
              {result.missing} 파일이 없어 Journal을 표시합니다
            </div>
          )}
          {result !== null && result.cut > 0 && (
            <div className="log-note" data-testid="logs-cut">
              출력 한도를 넘어 오래된 {result.cut}줄은 생략하고 최신 {result.lines.length}줄을 표시합니다
            </div>
          )}
          <div className="log-panel">
            <LogLines lines={shownLines} follow={viewer.live} />
          </div>
        </>
      )}
    </>
  );
}
