// A database's tables and the paged grid of one of them: loading, the
// drafts of edited cells, and saving, adding and deleting rows by the key
// that names exactly one row.
import { useCallback, useMemo, useRef, useState } from 'react';
import { confirm, useAction } from '../../shell/pageContract';
import { assignments, keyText, rowIdOf, rowKey, withDraft, withoutSaved, type Drafts } from './edits';
import { mysql, report } from './mysqlRunner';
import { markedCount, parsePage, parseStructure, parseTables, type GridRow } from './parse';
import { chooseAddress, type ColumnInfo, type RowAddress, type TableEntry } from './schema';
import { PAGE_SIZE, deleteRowSql, insertRowSql, pageSql, structureSql, tablesSql, updateRowSql, type TableRef } from './sql';
import { matchedProblem } from './sqlConsole';

export interface Grid {
  table: string;
  columns: ColumnInfo[];
  address: RowAddress;
  page: number;
  count: number;
  rows: GridRow[];
}

export interface GridState {
  grid: Grid | null;
  /** The rows' drafts, by row key. */
  drafts: Drafts;
  /** The cells of a row being added, or null. */
  newRow: ReadonlyMap<number, string | null> | null;
  loading: boolean;
}

const NO_GRID: GridState = { grid: null, drafts: new Map(), newRow: null, loading: false };

type Edits = Pick<GridState, 'drafts' | 'newRow'>;
/** A fresh page: no drafts. */
const DROP_EDITS = (): Edits => ({ drafts: new Map(), newRow: null });
/** The same page again: every draft kept. */
const KEEP_EDITS = (previous: GridState): Edits => ({ drafts: previous.drafts, newRow: previous.newRow });

export function pageCount(count: number): number {
  return Math.ceil(count / PAGE_SIZE);
}

export function useTableBrowser(serverId: string) {
  const [database, setDatabase] = useState<string | null>(null);
  const [tables, setTables] = useState<TableEntry[]>([]);
  const [tablesLoading, setTablesLoading] = useState(false);
  const [state, setState] = useState<GridState>(NO_GRID);
  // Answers of an earlier selection or page are dropped: only the newest request of each kind draws.
  const tablesRequest = useRef(0);
  const request = useRef(0);
  const actions = useAction<string>(serverId, true);
  const { start } = actions;

  const loadTables = useCallback(
    async (name: string) => {
      const mine = ++tablesRequest.current;
      setTablesLoading(true);
      const result = await mysql(serverId, tablesSql(name), { noColumnNames: true });
      if (mine !== tablesRequest.current) return;
      setTablesLoading(false);
      setTables(result.ok ? parseTables(result.rows) : []);
      if (!result.ok) report(serverId, true, `테이블 목록 실패: ${result.error}`);
    },
    [serverId],
  );

  /** Shows a database's tables (null: none), the grid closed. */
  const openDatabase = useCallback(
    (name: string | null) => {
      setDatabase(name);
      setTables([]);
      setState(NO_GRID);
      request.current++;
      if (name !== null) void loadTables(name);
      else tablesRequest.current++;
    },
    [loadTables],
  );

  /** Loads a page of the grid's table; a failure clears the grid and says why. */
  const loadPage = useCallback(
    async (ref: TableRef, columns: ColumnInfo[], address: RowAddress, page: number, edits: (previous: GridState) => Edits) => {
      const mine = ++request.current;
      setState((previous) => ({ ...previous, loading: true }));
      let result = await mysql(serverId, pageSql(ref, columns, address, page), { noColumnNames: true });
      let read = result.ok ? parsePage(result.rows, columns) : null;
      // Rows deleted elsewhere can leave the page past the end: show the last one.
      if (read && read.rows.length === 0 && page > 0 && read.count > 0) {
        page = Math.max(0, pageCount(read.count) - 1);
        result = await mysql(serverId, pageSql(ref, columns, address, page), { noColumnNames: true });
        read = result.ok ? parsePage(result.rows, columns) : null;
      }
      if (mine !== request.current) return;
      if (!read) {
        setState(NO_GRID);
        report(serverId, true, `데이터 읽기 실패: ${result.error}`);
        return;
      }
      const grid: Grid = { table: ref.table, columns, address, page, count: read.count, rows: read.rows };
      setState((previous) => ({ grid, ...edits(previous), loading: false }));
    },
    [serverId],
  );

  const hasDrafts = state.drafts.size > 0 || state.newRow !== null;

  const selectTable = useCallback(
    async (table: string) => {
      if (database === null) return;
      if (hasDrafts && !(await confirm('저장하지 않은 변경이 있습니다. 버리고 다른 테이블을 열까요?'))) return;
      const mine = ++request.current;
      const entry = tables.find((candidate) => candidate.name === table);
      setState({ ...NO_GRID, loading: true });
      const ref = { database, table };
      const result = await mysql(serverId, structureSql(ref), { noColumnNames: true });
      if (mine !== request.current) return;
      const structure = result.ok ? parseStructure(result.rows) : null;
      if (!structure || structure.columns.length === 0) {
        setState(NO_GRID);
        report(serverId, true, `테이블 구조 읽기 실패: ${result.ok ? '열이 없습니다' : result.error}`);
        return;
      }
      const address = chooseAddress(structure.columns, structure.keys, entry?.view ?? false);
      await loadPage(ref, structure.columns, address, 0, DROP_EDITS);
    },
    [database, hasDrafts, tables, serverId, loadPage],
  );

  const grid = state.grid;

  const goToPage = useCallback(
    async (page: number) => {
      if (!grid || database === null) return;
      if (hasDrafts && !(await confirm('저장하지 않은 변경이 있습니다. 버리고 페이지를 옮길까요?'))) return;
      await loadPage({ database, table: grid.table }, grid.columns, grid.address, page, DROP_EDITS);
    },
    [grid, database, hasDrafts, loadPage],
  );

  const reload = useCallback(() => {
    if (grid && database !== null) void loadPage({ database, table: grid.table }, grid.columns, grid.address, grid.page, KEEP_EDITS);
  }, [grid, database, loadPage]);

  /** The operator confirmed `value` for a cell of a loaded row (by its place on the page) or of the new row (-1). */
  const commit = useCallback((row: number, column: number, value: string | null) => {
    setState((previous) => {
      if (!previous.grid) return previous;
      if (row < 0) {
        if (!previous.newRow) return previous;
        return { ...previous, newRow: new Map(previous.newRow).set(column, value) };
      }
      const original = previous.grid.rows[row];
      const key = original && rowKey(previous.grid.columns, previous.grid.address, original);
      if (!key) return previous;
      return { ...previous, drafts: withDraft(previous.drafts, rowIdOf(key), original.values[column], column, value) };
    });
  }, []);

  const startNewRow = useCallback(() => setState((previous) => (previous.grid ? { ...previous, newRow: new Map() } : previous)), []);
  const dropNewRow = useCallback(() => setState((previous) => ({ ...previous, newRow: null })), []);

  /** After a change: the same page again, drawn with `edits` (the saved row's draft gone, the others kept). */
  const afterChange = useCallback(
    (ref: TableRef, edits: (previous: GridState) => Edits) => {
      if (grid) void loadPage(ref, grid.columns, grid.address, grid.page, edits);
    },
    [grid, loadPage],
  );

  const save = useCallback(
    (row: number) => {
      if (!grid || database === null) return;
      const original = grid.rows[row];
      const key = original && rowKey(grid.columns, grid.address, original);
      const cells = key ? state.drafts.get(rowIdOf(key)) : undefined;
      if (!key || !cells) return;
      const ref = { database, table: grid.table };
      const id = rowIdOf(key);
      start(`row:${id}`, '저장 중...', async ({ serverId: pinned, current }) => {
        const result = await mysql(pinned, updateRowSql(ref, key, assignments(grid.columns, cells)), { noColumnNames: true });
        const problem = result.ok ? matchedProblem(markedCount(result.rows, 'MATCHED')) : result.error;
        if (problem) return report(pinned, current(), `저장 실패: ${problem}`);
        if (!current()) return;
        afterChange(ref, (previous) => ({ drafts: withoutSaved(previous.drafts, id, cells), newRow: previous.newRow }));
      });
    },
    [grid, database, state.drafts, start, afterChange],
  );

  const remove = useCallback(
    async (row: number) => {
      if (!grid || database === null) return;
      const original = grid.rows[row];
      const key = original && rowKey(grid.columns, grid.address, original);
      if (!key) return;
      if (!(await confirm(`이 행을 삭제하시겠습니까? (${keyText(key)})`))) return;
      const ref = { database, table: grid.table };
      const id = rowIdOf(key);
      start(`row:${id}`, '삭제 중...', async ({ serverId: pinned, current }) => {
        const result = await mysql(pinned, deleteRowSql(ref, key), { noColumnNames: true });
        const problem = result.ok ? matchedProblem(markedCount(result.rows, 'MATCHED')) : result.error;
        if (problem) return report(pinned, current(), `삭제 실패: ${problem}`);
        if (!current()) return;
        afterChange(ref, (previous) => {
          const drafts = new Map(previous.drafts);
          drafts.delete(id);
          return { drafts, newRow: previous.newRow };
        });
      });
    },
    [grid, database, start, afterChange],
  );

  const insert = useCallback(() => {
    const cells = state.newRow;
    if (!grid || database === null || !cells) return;
    const ref = { database, table: grid.table };
    start('insert', '추가 중...', async ({ serverId: pinned, current }) => {
      const result = await mysql(pinned, insertRowSql(ref, assignments(grid.columns, cells)), { noColumnNames: true });
      const inserted = result.ok ? markedCount(result.rows, 'INSERTED') : null;
      if (!result.ok || inserted !== 1)
        return report(pinned, current(), `행 추가 실패: ${result.ok ? '행이 추가되지 않았습니다' : result.error}`);
      if (!current()) return;
      afterChange(ref, (previous) => ({ drafts: previous.drafts, newRow: null }));
    });
  }, [grid, database, state.newRow, start, afterChange]);

  const rowIds = useMemo(
    () => (grid ? grid.rows.map((row) => rowKey(grid.columns, grid.address, row)).map((key) => (key ? rowIdOf(key) : null)) : []),
    [grid],
  );

  return {
    database,
    openDatabase,
    tables,
    tablesLoading,
    reloadTables: useCallback(() => {
      if (database !== null) void loadTables(database);
    }, [database, loadTables]),
    ...state,
    rowIds,
    hasDrafts,
    selectTable,
    goToPage,
    reload,
    commit,
    startNewRow,
    dropNewRow,
    save,
    remove,
    insert,
    busy: actions.runningLabel,
  };
}
