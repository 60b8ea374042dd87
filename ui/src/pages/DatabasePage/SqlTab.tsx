// The SQL console: presets, the editor, and the answer: an error, a text, or
// a grid (drawn virtualised, so ten thousand rows come up at once) whose
// cells turn into an UPDATE when edited.
import { Play, X } from 'lucide-react';
import { useMemo } from 'react';
import { VirtualTable, type Column } from '../../components/VirtualTable';
import { PRESETS, presetText } from './sqlConsole';
import type { useSqlConsole } from './useSqlConsole';

type Console = ReturnType<typeof useSqlConsole>;
type ResultRow = { index: number; cells: (string | null)[] };

function ResultGrid({ sql }: { sql: Console }) {
  const answer = sql.answer?.kind === 'grid' ? sql.answer : null;
  const rows = useMemo<ResultRow[]>(() => (answer ? answer.rows.map((cells, index) => ({ index, cells })) : []), [answer]);
  const { setEditing } = sql;
  const columns = useMemo<Column<ResultRow>[]>(
    () =>
      (answer?.columns ?? []).map((name, column) => ({
        key: `${column}`,
        title: (
          <div className="ellipsis" title={name}>
            {name}
          </div>
        ),
        width: 'minmax(120px, 1fr)',
        render: (row: ResultRow) => {
          const value = row.cells[column];
          return (
            <span
              className={value === null ? 'db-null' : undefined}
              title={value ?? undefined}
              onDoubleClick={() => setEditing({ row: row.index, column, draft: value ?? '' })}
              data-testid="db-result-cell"
            >
              {value ?? 'NULL'}
            </span>
          );
        },
      })),
    [answer, setEditing],
  );
  if (!answer) return null;
  return (
    <div className="db-result-scroll scroll-thin">
      <div className="db-result-inner" style={{ minWidth: answer.columns.length * 130 }}>
        <VirtualTable rows={rows} columns={columns} rowKey={(row) => `${row.index}`} rowHeight={28} testId="db-result" />
      </div>
    </div>
  );
}

export function SqlTab({ sql, table }: { sql: Console; table: string | null }) {
  const answer = sql.answer;
  const editing = sql.editing;
  const editColumn = editing && answer?.kind === 'grid' ? answer.columns[editing.column] : null;
  return (
    <div className="db-sql">
      <div className="db-presets">
        {PRESETS.map((preset) => (
          <button key={preset.label} type="button" className="btn btn-sm" onClick={() => sql.setQuery(presetText(preset, table))}>
            {preset.label}
          </button>
        ))}
        <span className="spacer" />
        <button
          type="button"
          className="btn btn-primary btn-sm"
          disabled={sql.query.trim() === '' || sql.running}
          onClick={sql.runQuery}
          data-testid="db-sql-run"
        >
          <Play size={13} /> 실행
        </button>
      </div>
      <textarea
        className="input mono db-sql-editor"
        value={sql.query}
        placeholder="SQL 쿼리 입력... (Ctrl+Enter)"
        spellCheck={false}
        onChange={(event) => sql.setQuery(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && event.ctrlKey) {
            event.preventDefault();
            sql.runQuery();
          }
        }}
        data-testid="db-sql-editor"
      />
      <div className="db-sql-output" data-testid="db-sql-output">
        {answer === null ? (
          <span className="db-muted">{sql.running ? '실행 중...' : '쿼리를 실행하면 결과가 여기에 표시됩니다'}</span>
        ) : answer.kind === 'error' ? (
          <pre className="mono db-sql-error" data-testid="db-sql-error">
            {answer.text}
          </pre>
        ) : answer.kind === 'text' ? (
          <pre className="mono db-sql-text" data-testid="db-sql-text">
            {answer.text}
          </pre>
        ) : (
          <>
            <div className="db-sql-info">
              <span data-testid="db-sql-count">
                {answer.rows.length}행 반환 · {sql.elapsed}
              </span>
              <span className="db-muted">더블클릭으로 셀 편집 → UPDATE 쿼리 생성</span>
            </div>
            {editing && editColumn !== null && (
              <div className="db-edit-bar" data-testid="db-sql-edit-bar">
                <span>편집 중:</span>
                <strong className="mono">{editColumn}</strong>
                <input
                  className="input mono"
                  value={editing.draft}
                  autoFocus
                  onChange={(event) => sql.setEditing({ ...editing, draft: event.target.value })}
                  onKeyDown={(event) => {
                    if (event.key === 'Enter' && !event.nativeEvent.isComposing) sql.generate();
                    if (event.key === 'Escape') sql.setEditing(null);
                  }}
                  data-testid="db-sql-edit-input"
                />
                <button type="button" className="btn btn-primary btn-sm" onClick={sql.generate} data-testid="db-sql-generate">
                  {' '}
                  UPDATE 생성
                </button>
                <button type="button" className="btn btn-sm" onClick={() => sql.setEditing(null)}>
                  취소
                </button>
              </div>
            )}
            {sql.generated && (
              <div className="db-update-bar" data-testid="db-sql-update-bar">
                <code className="mono ellipsis" title={sql.generated.text} data-testid="db-sql-update">
                  {sql.generated.text}
                </code>
                <button type="button" className="btn btn-primary btn-sm" onClick={sql.runGenerated} data-testid="db-sql-update-run">
                  <Play size={13} /> 실행
                </button>
                <button type="button" className="btn btn-sm" onClick={sql.toEditor} data-testid="db-sql-update-edit">
                  쿼리창으로
                </button>
                <button type="button" className="btn btn-icon btn-ghost btn-sm" title="닫기" aria-label="닫기" onClick={sql.closeGenerated}>
                  <X size={13} />
                </button>
              </div>
            )}
            <ResultGrid sql={sql} />
          </>
        )}
      </div>
    </div>
  );
}
