// The directory list: a virtualised table, so 20,000 entries scroll like twenty.
import {
  Archive,
  Copy,
  Download,
  File,
  FileCode,
  FileText,
  Folder,
  FolderDown,
  Image,
  Move,
  Music,
  Pencil,
  Settings2,
  SquarePen,
  Trash2,
  Video,
  type LucideIcon,
} from 'lucide-react';
import type { ReactNode } from 'react';
import { IconButton } from '../../components/IconButton';
import { VirtualTable, type Column } from '../../components/VirtualTable';
import { formatBytes } from '../../lib/pure/format';
import { iconKind, isEditable, type IconKind } from './fileText';
import { displayName } from './names';
import type { FileEntry } from './parse';

const ICONS: Record<IconKind, { icon: LucideIcon; color: string }> = {
  folder: { icon: Folder, color: 'var(--yellow)' },
  image: { icon: Image, color: 'var(--green)' },
  video: { icon: Video, color: 'var(--blue)' },
  music: { icon: Music, color: 'var(--accent)' },
  archive: { icon: Archive, color: 'var(--yellow)' },
  code: { icon: FileCode, color: 'var(--accent)' },
  text: { icon: FileText, color: 'var(--text-tertiary)' },
  file: { icon: File, color: 'var(--text-quaternary)' },
};

export interface RowActions {
  open(entry: FileEntry): void;
  enter(entry: FileEntry): void;
  download(entry: FileEntry): void;
  rename(entry: FileEntry): void;
  copy(entry: FileEntry): void;
  move(entry: FileEntry): void;
  properties(entry: FileEntry): void;
  remove(entry: FileEntry): void;
}

interface Props {
  entries: readonly FileEntry[];
  selected: ReadonlySet<string>;
  onSelect(next: ReadonlySet<string>): void;
  actions: RowActions;
  downloading: boolean;
  empty: ReactNode;
}

/** A row action: the kit's icon button, named with the entry it acts on, that does not open the row. */
function ActionButton({
  title,
  icon: Icon,
  onClick,
  disabled,
  danger,
  name,
}: {
  title: string;
  icon: LucideIcon;
  onClick(): void;
  disabled?: boolean;
  danger?: boolean;
  name: string;
}) {
  return (
    <IconButton
      title={title}
      label={`${name} ${title}`}
      className={danger ? 'btn-ghost files-danger' : undefined}
      disabled={disabled}
      onClick={(event) => {
        event.stopPropagation();
        onClick();
      }}
    >
      <Icon size={13} />
    </IconButton>
  );
}

// Column widths in pixels. The name takes what is left, at least NAME_MIN. On
// a narrow list (a small window, the editor open) the optional columns give
// way, modified time first and size last, so the row actions stay in sight.
const CHECK = 32;
const NAME_MIN = 110;
const ACTIONS = 194; // seven 24px buttons and the cell's padding
const SIZE = 88;
const PERM = 96;
const OWNER = 80;
const MODIFIED = 140;
const ALWAYS = CHECK + NAME_MIN + ACTIONS;

export function FileTable({ entries, selected, onSelect, actions, downloading, empty }: Props) {
  const allSelected = entries.length > 0 && selected.size === entries.length;
  const toggle = (name: string) => {
    const next = new Set(selected);
    if (next.has(name)) next.delete(name);
    else next.add(name);
    onSelect(next);
  };

  const columns: Column<FileEntry>[] = [
    {
      key: 'check',
      width: `${CHECK}px`,
      title: (
        <input
          type="checkbox"
          aria-label="전체 선택"
          checked={allSelected}
          onChange={() => onSelect(allSelected ? new Set() : new Set(entries.map((e) => e.name)))}
          data-testid="files-select-all"
        />
      ),
      render: (entry) => (
        <input
          type="checkbox"
          aria-label={`${displayName(entry.name)} 선택`}
          checked={selected.has(entry.name)}
          onChange={() => toggle(entry.name)}
          onClick={(e) => e.stopPropagation()}
        />
      ),
    },
    {
      key: 'name',
      width: `minmax(${NAME_MIN}px, 1fr)`,
      title: '이름',
      render: (entry) => {
        const { icon: Icon, color } = ICONS[iconKind(entry.name, entry.isDir)];
        const shown = displayName(entry.name);
        return (
          <span
            className={`files-name${entry.isDir ? ' files-dir' : ''}`}
            title={entry.linkTarget !== undefined ? `${shown} -> ${displayName(entry.linkTarget)}` : shown}
            data-testid="files-name"
          >
            <Icon size={14} color={color} />
            <span className="files-name-text">{shown}</span>
            {entry.linkTarget !== undefined && <span className="files-link">→ {displayName(entry.linkTarget)}</span>}
          </span>
        );
      },
    },
    {
      key: 'size',
      width: `${SIZE}px`,
      hideBelow: ALWAYS + SIZE,
      title: '크기',
      align: 'right',
      render: (entry) => (entry.isDir ? '-' : formatBytes(entry.size)),
    },
    {
      key: 'perm',
      width: `${PERM}px`,
      hideBelow: ALWAYS + SIZE + PERM,
      title: '권한',
      render: (entry) => (
        <button
          type="button"
          className="files-perm mono"
          title="클릭하여 권한 변경"
          onClick={(e) => {
            e.stopPropagation();
            actions.properties(entry);
          }}
        >
          {entry.permissions}
        </button>
      ),
    },
    {
      key: 'owner',
      width: `${OWNER}px`,
      hideBelow: ALWAYS + SIZE + PERM + OWNER,
      title: '소유자',
      render: (entry) => entry.owner,
    },
    {
      key: 'modified',
      width: `${MODIFIED}px`,
      hideBelow: ALWAYS + SIZE + PERM + OWNER + MODIFIED,
      title: '수정일',
      render: (entry) => <span className="mono files-time">{entry.modified}</span>,
    },
    {
      key: 'actions',
      width: `${ACTIONS}px`,
      title: '',
      align: 'right',
      render: (entry) => {
        const name = displayName(entry.name);
        return (
          <span className="files-actions">
            {entry.isDir ? (
              <ActionButton
                name={name}
                title="폴더 다운로드 (tar.gz)"
                icon={FolderDown}
                disabled={downloading}
                onClick={() => actions.download(entry)}
              />
            ) : (
              <>
                <ActionButton name={name} title="다운로드" icon={Download} disabled={downloading} onClick={() => actions.download(entry)} />
                {isEditable(entry.name, entry.isDir) && (
                  <ActionButton name={name} title="편집" icon={SquarePen} onClick={() => actions.open(entry)} />
                )}
              </>
            )}
            <ActionButton name={name} title="이름 변경" icon={Pencil} onClick={() => actions.rename(entry)} />
            <ActionButton name={name} title="복사" icon={Copy} onClick={() => actions.copy(entry)} />
            <ActionButton name={name} title="이동" icon={Move} onClick={() => actions.move(entry)} />
            <ActionButton name={name} title="속성" icon={Settings2} onClick={() => actions.properties(entry)} />
            <ActionButton name={name} title="삭제" icon={Trash2} danger onClick={() => actions.remove(entry)} />
          </span>
        );
      },
    },
  ];

  return (
    <VirtualTable
      rows={entries}
      columns={columns}
      rowKey={(entry) => entry.name}
      rowHeight={32}
      recycleRows
      empty={empty}
      testId="files-table"
      rowClassName={(entry) => (selected.has(entry.name) ? 'files-selected' : '')}
      onRowDoubleClick={(entry) => (entry.isDir ? actions.enter(entry) : actions.open(entry))}
    />
  );
}
