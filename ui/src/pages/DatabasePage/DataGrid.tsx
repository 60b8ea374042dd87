// One page of a table: sticky headers (name, "PK", type), the row number,
// the cells (NULL in italics, changed cells in the accent colour, locked
// cells saying why), a new row being added, and each row's save and delete.
import { Check, LoaderCircle, Save, Trash2, X } from 'lucide-react';
import { useState, type MouseEvent } from 'react';
import { CellEditor, type EditorPlace } from './CellEditor';
import { cellLock, cellText, shownValue, type Drafts } from './edits';
import type { GridRow } from './parse';
import type { ColumnInfo, RowAddress } from './schema';
import { PAGE_SIZE } from './sql';

interface DataGridProps {
  columns: readonly ColumnInfo[];
  address: RowAddress;
  page: number;
  rows: readonly GridRow[];
  rowIds: readonly (string | null)[];
  drafts: Drafts;
  newRow: ReadonlyMap<number, string | null> | null;
  busy(key: string): string | undefined;
  onCommit(row: number, column: number, value: string | null): void;
  onSave(row: number): void;
  onDelete(row: number): void;
  onInsert(): void;
  onDropNewRow(): void;
}

interface Editing {
  row: number;
  column: number;
  place: EditorPlace;
}

function Cell({ text, changed, lock }: { text: string | null; changed: boolean; lock: string | null }) {
  const className = `db-cell${changed ? ' db-changed' : ''}${lock ? ' db-locked' : ''}`;
  if (text === null)
    return (
      <span className={`${className} db-null`} title={lock ?? undefined}>
        NULL
      </span>
    );
  // One line in the grid: a line break shows as ↵ (the editor keeps it as it is).
  return (
    <span className={className} title={lock ? `${lock}\n\n${text.slice(0, 2000)}` : text.slice(0, 2000)}>
      {text.replace(/\n/g, '↵')}
    </span>
  );
}

export function DataGrid(props: DataGridProps) {
  const { columns, address, page, rows, rowIds, drafts, newRow, busy } = props;
  const [editing, setEditing] = useState<Editing | null>(null);

  const open = (event: MouseEvent<HTMLTableCellElement>, row: number, column: number) => {
    const rect = event.currentTarget.getBoundingClientRect();
    setEditing({ row, column, place: { top: rect.top, left: rect.left, width: rect.width } });
  };

  const editingValue = (): string | null => {
    if (!editing) return null;
    if (editing.row < 0) return newRow?.get(editing.column) ?? null;
    const id = rowIds[editing.row];
    return shownValue(id === null ? undefined : drafts.get(id), rows[editing.row], editing.column);
  };

  return (
    <div className="db-grid-scroll scroll-thin" data-testid="db-grid">
      <table className="db-grid">
        <thead>
          <tr>
            <th className="db-num">#</th>
            {columns.map((column) => (
              <th key={column.name} data-testid="db-grid-column">
                <span className="db-col-name">
                  {column.name}
                  {column.key === 'PRI' && <span className="db-pk">PK</span>}
                </span>
                <span className="db-col-type">{column.type}</span>
              </th>
            ))}
            <th className="db-row-actions" aria-label="동작" />
          </tr>
        </thead>
        <tbody>
          {newRow && (
            <tr className="db-row-new" data-testid="db-new-row">
              <td className="db-num">+</td>
              {columns.map((column, index) => {
                const lock = cellLock(column, null, index, address);
                const value = newRow.has(index) ? (newRow.get(index) ?? null) : undefined;
                return (
                  <td key={column.name} onDoubleClick={lock ? undefined : (event) => open(event, -1, index)} data-testid="db-new-cell">
                    {value === undefined ? (
                      <span className="db-cell db-default" title={lock ?? undefined}>
                        DEFAULT
                      </span>
                    ) : (
                      <Cell text={value} changed lock={null} />
                    )}
                  </td>
                );
              })}
              <td className="db-row-actions">
                <button
                  type="button"
                  className="btn btn-icon btn-sm db-save"
                  title="저장"
                  aria-label="새 행 저장"
                  disabled={busy('insert') !== undefined}
                  onClick={props.onInsert}
                  data-testid="db-new-save"
                >
                  {busy('insert') ? <LoaderCircle size={13} className="spin" /> : <Check size={13} />}
                </button>
                <button
                  type="button"
                  className="btn btn-icon btn-ghost btn-sm"
                  title="취소"
                  aria-label="새 행 취소"
                  onClick={props.onDropNewRow}
                >
                  <X size={13} />
                </button>
              </td>
            </tr>
          )}
          {rows.map((row, rowIndex) => {
            const id = rowIds[rowIndex];
            const cells = id === null ? undefined : drafts.get(id);
            const running = id === null ? undefined : busy(`row:${id}`);
            return (
              <tr key={id ?? `row-${rowIndex}`} className={cells ? 'db-row-changed' : undefined} data-testid="db-row">
                <td className="db-num">{page * PAGE_SIZE + rowIndex + 1}</td>
                {columns.map((column, index) => {
                  const lock = cellLock(column, row, index, address);
                  return (
                    <td
                      key={column.name}
                      onDoubleClick={lock ? undefined : (event) => open(event, rowIndex, index)}
                      data-testid="db-cell"
                      data-column={column.name}
                    >
                      <Cell
                        text={cellText(column, shownValue(cells, row, index), row.cut.has(index))}
                        changed={cells?.has(index) ?? false}
                        lock={lock}
                      />
                    </td>
                  );
                })}
                <td className="db-row-actions">
                  {id === null ? null : running ? (
                    <LoaderCircle size={13} className="spin" aria-label={running} />
                  ) : (
                    <>
                      {cells && (
                        <button
                          type="button"
                          className="btn btn-icon btn-sm db-save"
                          title="저장"
                          aria-label="저장"
                          onClick={() => props.onSave(rowIndex)}
                          data-testid="db-row-save"
                        >
                          <Save size={13} />
                        </button>
                      )}
                      <button
                        type="button"
                        className="btn btn-icon btn-ghost btn-sm db-red"
                        title="삭제"
                        aria-label="삭제"
                        onClick={() => props.onDelete(rowIndex)}
                        data-testid="db-row-delete"
                      >
                        <Trash2 size={13} />
                      </button>
                    </>
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
      {rows.length === 0 && !newRow && <p className="db-muted db-grid-empty">데이터 없음</p>}
      {editing && (
        <CellEditor
          key={`${editing.row}:${editing.column}`}
          column={columns[editing.column].name}
          value={editingValue()}
          nullable={columns[editing.column].nullable}
          place={editing.place}
          onConfirm={(value) => {
            props.onCommit(editing.row, editing.column, value);
            setEditing(null);
          }}
          onCancel={() => setEditing(null)}
        />
      )}
    </div>
  );
}
