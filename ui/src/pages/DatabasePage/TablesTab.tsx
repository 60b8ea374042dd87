// The tables tab: the list of tables and, for the selected one, its header,
// grid and paging.
import { Plus, Table2 } from 'lucide-react';
import { EmptyState } from '../../components/EmptyState';
import { RefreshButton } from '../../shell/pageContract';
import { DataGrid } from './DataGrid';
import { PageJump } from './PageJump';
import { addressLabel } from './schema';
import { pageCount, type useTableBrowser } from './useTableBrowser';

type Browser = ReturnType<typeof useTableBrowser>;

export function TablesTab({ browser }: { browser: Browser }) {
  const { grid } = browser;
  const pages = grid ? pageCount(grid.count) : 0;
  return (
    <div className="db-tables">
      <nav className="db-table-list scroll-thin" aria-label="테이블" data-testid="db-table-list">
        <div className="db-table-list-head">테이블 ({browser.tables.length})</div>
        {browser.tables.map((table) => (
          <button
            type="button"
            key={table.name}
            className={`db-table-entry${grid?.table === table.name ? ' active' : ''}`}
            onClick={() => void browser.selectTable(table.name)}
            data-testid="db-table-entry"
            data-name={table.name}
          >
            <span className="ellipsis" title={table.name}>
              {table.name}
            </span>
            <span className="db-muted">{table.view ? 'VIEW' : table.rows}</span>
          </button>
        ))}
      </nav>
      <div className="db-table-body">
        {grid ? (
          <>
            <div className="db-grid-head" data-testid="db-grid-head">
              <strong className="ellipsis">{grid.table}</strong>
              <span className="db-muted db-row-count" data-testid="db-row-count">
                {grid.count}행
              </span>
              {grid.address.kind === 'none' ? (
                <span className="badge badge-yellow db-readonly" data-testid="db-readonly">
                  {grid.address.reason}
                </span>
              ) : (
                <span className="db-muted ellipsis" data-testid="db-key">
                  {addressLabel(grid.address)}
                </span>
              )}
              <span className="spacer" />
              <button
                type="button"
                className="btn btn-sm"
                onClick={browser.startNewRow}
                disabled={grid.address.kind === 'none' || browser.newRow !== null}
                data-testid="db-add-row"
              >
                <Plus size={13} /> 행 추가
              </button>
              <RefreshButton onClick={browser.reload} busy={browser.loading} testId="db-grid-reload" title="다시 읽기" />
            </div>
            <DataGrid
              columns={grid.columns}
              address={grid.address}
              page={grid.page}
              rows={grid.rows}
              rowIds={browser.rowIds}
              drafts={browser.drafts}
              newRow={browser.newRow}
              busy={browser.busy}
              onCommit={browser.commit}
              onSave={browser.save}
              onDelete={(row) => void browser.remove(row)}
              onInsert={browser.insert}
              onDropNewRow={browser.dropNewRow}
            />
            {pages > 1 && (
              <div className="db-paging" data-testid="db-paging">
                <button
                  type="button"
                  className="btn btn-sm"
                  disabled={grid.page === 0 || browser.loading}
                  onClick={() => void browser.goToPage(grid.page - 1)}
                  data-testid="db-page-prev"
                >
                  이전
                </button>
                <PageJump
                  key={grid.page}
                  page={grid.page}
                  pages={pages}
                  disabled={browser.loading}
                  onGo={(page) => void browser.goToPage(page)}
                />
                <button
                  type="button"
                  className="btn btn-sm"
                  disabled={grid.page >= pages - 1 || browser.loading}
                  onClick={() => void browser.goToPage(grid.page + 1)}
                  data-testid="db-page-next"
                >
                  다음
                </button>
              </div>
            )}
          </>
        ) : (
          <EmptyState icon={<Table2 size={28} strokeWidth={1.5} />} text={browser.loading ? '읽는 중...' : '테이블을 선택하세요'} />
        )}
      </div>
    </div>
  );
}
