// The left column: one entry per database with its table count and size,
// and its dump, restore and drop buttons.
import { Download, Trash2, Upload } from 'lucide-react';
import type { DbEntry } from './schema';

interface DatabaseListProps {
  databases: readonly DbEntry[];
  selected: string | null;
  busy(key: string): string | undefined;
  onSelect(name: string): void;
  onDump(entry: DbEntry): void;
  onRestore(entry: DbEntry): void;
  onDrop(name: string): void;
}

export function DatabaseList({ databases, selected, busy, onSelect, onDump, onRestore, onDrop }: DatabaseListProps) {
  return (
    <nav className="card db-list scroll-thin" aria-label="데이터베이스" data-testid="db-list">
      {databases.length === 0 && <p className="db-muted db-list-empty">DB 없음</p>}
      {databases.map((entry) => (
        <div
          key={entry.name}
          className={`db-entry${entry.name === selected ? ' active' : ''}`}
          data-testid="db-entry"
          data-name={entry.name}
          onClick={() => onSelect(entry.name)}
        >
          <div className="db-entry-text">
            <span className="db-entry-name ellipsis" title={entry.name}>
              {entry.name}
            </span>
            <span className="db-muted">
              {entry.tables}개 · {entry.size}
            </span>
          </div>
          <div className="db-entry-actions" onClick={(event) => event.stopPropagation()}>
            <button
              type="button"
              className="btn btn-icon btn-ghost btn-sm db-blue"
              title="백업"
              aria-label={`${entry.name} 백업`}
              disabled={busy(`dump:${entry.name}`) !== undefined}
              onClick={() => onDump(entry)}
              data-testid="db-dump"
            >
              <Download size={13} />
            </button>
            <button
              type="button"
              className="btn btn-icon btn-ghost btn-sm"
              title="복원"
              aria-label={`${entry.name} 복원`}
              disabled={busy(`restore:${entry.name}`) !== undefined}
              onClick={() => onRestore(entry)}
              data-testid="db-restore"
            >
              <Upload size={13} />
            </button>
            <button
              type="button"
              className="btn btn-icon btn-ghost btn-sm db-red"
              title="삭제"
              aria-label={`${entry.name} 삭제`}
              disabled={busy(`drop:${entry.name}`) !== undefined}
              onClick={() => onDrop(entry.name)}
              data-testid="db-drop"
            >
              <Trash2 size={13} />
            </button>
          </div>
        </div>
      ))}
    </nav>
  );
}
