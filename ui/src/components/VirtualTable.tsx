// A table that draws only the rows in view (plus a few around them), so a
// list of 100,000 files, packages or log lines scrolls as smoothly as one of
// twenty. Rows have one fixed height; the body is a scroll box whose inner
// block has the height of all rows, with the visible slice placed in it.
import { useCallback, useLayoutEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import './components.css';

export interface Column<R> {
  key: string;
  title: ReactNode;
  /** A CSS grid track: "120px", "1fr", "minmax(80px, 2fr)". */
  width: string;
  render(row: R, index: number): ReactNode;
  align?: 'left' | 'right' | 'center';
  /**
   * Left out while the table is narrower than this (in pixels), so the
   * columns that stay keep their width instead of pushing the last ones out
   * of sight.
   */
  hideBelow?: number;
}

export interface VirtualTableProps<R> {
  rows: readonly R[];
  columns: readonly Column<R>[];
  rowKey(row: R, index: number): string;
  rowHeight?: number;
  /** Rows drawn beyond the visible ones on each side. */
  overscan?: number;
  empty?: ReactNode;
  testId?: string;
  onRowClick?(row: R, index: number): void;
  onRowDoubleClick?(row: R, index: number): void;
  /** Extra class names of a row (e.g. a selected one). */
  rowClassName?(row: R, index: number): string;
  /**
   * Keeps the drawn row elements and fills them with the rows now in view
   * instead of building new ones: for rows heavy with buttons and icons, where
   * building a screenful each frame makes scrolling stutter. A focused element
   * inside the body loses its focus on scrolling, so it never stands for
   * another row than the one it was focused on.
   */
  recycleRows?: boolean;
}

/** Which rows to draw for a scroll position: [first, end). */
export function visibleRange(scrollTop: number, viewHeight: number, rowHeight: number, count: number, overscan: number): [number, number] {
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - overscan);
  const end = Math.min(count, Math.ceil((scrollTop + viewHeight) / rowHeight) + overscan);
  return [first, Math.max(first, end)];
}

/**
 * The indexes of the drawn rows in the order of their elements. Recycled rows
 * keep their elements in place (slot = index modulo the count), so no element
 * moves while scrolling; each sits at its row's position all the same.
 */
export function drawOrder(first: number, end: number, recycle: boolean): number[] {
  const count = end - first;
  return Array.from({ length: count }, (_, slot) => (recycle ? first + ((((slot - first) % count) + count) % count) : first + slot));
}

export function VirtualTable<R>({
  rows,
  columns,
  rowKey,
  rowHeight = 30,
  overscan = 8,
  empty,
  testId,
  onRowClick,
  onRowDoubleClick,
  rowClassName,
  recycleRows = false,
}: VirtualTableProps<R>) {
  const body = useRef<HTMLDivElement>(null);
  // A width of 0 means not laid out yet: every column is drawn.
  const [view, setView] = useState({ top: 0, height: 600, width: 0 });
  const frame = useRef(0);

  // One state change per display frame, however many scroll events arrive.
  const onScroll = useCallback(() => {
    if (recycleRows && body.current?.contains(document.activeElement)) (document.activeElement as HTMLElement).blur();
    if (frame.current) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = 0;
      const element = body.current;
      if (element) setView({ top: element.scrollTop, height: element.clientHeight, width: element.clientWidth });
    });
  }, [recycleRows]);

  // Measured before the first paint, so a narrow table never shows its dropped columns.
  useLayoutEffect(() => {
    const element = body.current;
    if (!element) return;
    const measure = () => setView({ top: element.scrollTop, height: element.clientHeight, width: element.clientWidth });
    measure();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    observer?.observe(element);
    return () => {
      observer?.disconnect();
      if (frame.current) cancelAnimationFrame(frame.current);
    };
  }, []);

  const shown = columns.filter((column) => !column.hideBelow || !view.width || view.width >= column.hideBelow);
  const template = shown.map((column) => column.width).join(' ');
  const [first, end] = visibleRange(view.top, view.height, rowHeight, rows.length, overscan);
  const cell = (column: Column<R>): CSSProperties | undefined => (column.align ? { textAlign: column.align } : undefined);

  return (
    <div className="vt" data-testid={testId} role="table" aria-rowcount={rows.length}>
      <div className="vt-head" role="row" style={{ gridTemplateColumns: template }}>
        {shown.map((column) => (
          <div key={column.key} className="vt-cell" role="columnheader" style={cell(column)}>
            {column.title}
          </div>
        ))}
      </div>
      <div className="vt-body scroll-thin" ref={body} onScroll={onScroll}>
        {rows.length === 0 ? (
          empty
        ) : (
          <div className="vt-space" style={{ height: rows.length * rowHeight }}>
            {drawOrder(first, end, recycleRows).map((index) => {
              const row = rows[index];
              return (
                <div
                  key={recycleRows ? index % (end - first) : rowKey(row, index)}
                  className={`vt-row${onRowClick ? ' vt-clickable' : ''}${rowClassName ? ` ${rowClassName(row, index)}` : ''}`}
                  role="row"
                  aria-rowindex={index + 1}
                  style={{ top: index * rowHeight, height: rowHeight, gridTemplateColumns: template }}
                  onClick={onRowClick ? () => onRowClick(row, index) : undefined}
                  onDoubleClick={onRowDoubleClick ? () => onRowDoubleClick(row, index) : undefined}
                >
                  {shown.map((column) => (
                    <div key={column.key} className="vt-cell ellipsis" role="cell" style={cell(column)}>
                      {column.render(row, index)}
                    </div>
                  ))}
                </div>
              );
            })}
          </div>
        )}
      </div>
    </div>
  );
}
