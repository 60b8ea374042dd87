// The file browser of the active server: walk the tree, view and edit text
// files by their exact bytes, transfer files with progress and checksums, and
// change entries as root with every change checked.
import { ArrowUp, FolderOpen, FolderPlus, House, LoaderCircle, Trash2, Upload } from 'lucide-react';
import { useEffect, useRef, useState, type DragEvent } from 'react';
import { IconButton } from '../../components/IconButton';
import { formatBytes, invoke, listen, NotConnected, RefreshButton, useActiveServer } from '../../shell/pageContract';
import { FileTable } from './FileTable';
import './FilesPage.css';
import { breadcrumb, childPath, parentPath } from './names';
import type { FileEntry } from './parse';
import { PropertiesCard, RenameBar, TransferList, ViewerPanel } from './Panels';
import { propertiesOf, START_DIR, useFiles, type PropertiesForm, type UploadSource } from './useFiles';

const NONE: ReadonlySet<string> = new Set();

export default function FilesPage() {
  const { serverId, connected } = useActiveServer();
  const files = useFiles(serverId, connected);
  const picker = useRef<HTMLInputElement>(null);
  const [dragOver, setDragOver] = useState(false);
  // The path box shows the asked-for directory at once; a listing that ends
  // later never overwrites what the operator is typing.
  const [pathText, setPathText] = useState(START_DIR);
  // A selection holds for the listing it was made in.
  const [selection, setSelection] = useState<{ of: readonly FileEntry[]; names: ReadonlySet<string> }>({ of: [], names: NONE });
  const [card, setCard] = useState<{ entry: FileEntry; form: PropertiesForm } | null>(null);
  const [renaming, setRenaming] = useState<{ entry: FileEntry; name: string } | null>(null);
  const { upload, desktop } = files;

  // The desktop program hands dropped files over by their paths.
  useEffect(() => {
    if (!desktop) return;
    return listen<{ paths: string[] }>('files_dropped', (payload) => {
      upload((payload?.paths ?? []).map((path) => ({ path, name: path.split('/').pop() ?? path })));
    });
  }, [desktop, upload]);

  if (!serverId || !connected) return <NotConnected icon={<FolderOpen size={36} strokeWidth={1.5} />} />;

  const { dir, entries, viewer } = files;
  const selected = selection.of === entries ? selection.names : NONE;
  const select = (names: ReadonlySet<string>) => setSelection({ of: entries, names });
  const go = (target: string) => {
    setPathText(target);
    files.list(target);
  };
  const dirs = entries.filter((e) => e.isDir).length;
  const total = entries.reduce((sum, e) => sum + e.size, 0);

  const chooseFiles = async () => {
    if (!desktop) {
      picker.current?.click();
      return;
    }
    const paths = await invoke<string[] | null>('dialog_open_files', { title: '업로드할 파일 선택' }).catch(() => null);
    if (paths?.length) upload(paths.map((path) => ({ path, name: path.split('/').pop() ?? path })));
  };

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setDragOver(false);
    if (desktop) return; // the desktop program delivers the paths itself
    const sources: UploadSource[] = [...event.dataTransfer.files].map((file) => ({ name: file.name, file }));
    upload(sources);
  };

  const uploadLabel = files.uploading ?? '업로드';
  const rowActions = {
    open: files.open,
    enter: (entry: FileEntry) => go(childPath(dir, entry.name)),
    download: (entry: FileEntry) => void files.download(entry),
    rename: (entry: FileEntry) => {
      setCard(null);
      setRenaming({ entry, name: entry.name });
    },
    copy: (entry: FileEntry) => files.copyOrMove(entry, 'copy'),
    move: (entry: FileEntry) => files.copyOrMove(entry, 'move'),
    properties: (entry: FileEntry) => {
      setRenaming(null);
      setCard({ entry, form: propertiesOf(entry) });
    },
    remove: (entry: FileEntry) => void files.remove([entry.name]),
  };
  const openEntry = viewer ? entries.find((e) => childPath(dir, e.name) === viewer.path) : undefined;

  return (
    <div className="page files-page" data-testid="files-page" data-dir={dir}>
      <header className="page-header">
        <h1 className="page-title">파일 탐색기</h1>
        <span className="spacer" />
        <button
          type="button"
          className="btn btn-sm"
          onClick={() => void chooseFiles()}
          disabled={files.uploading !== undefined}
          data-testid="files-upload"
        >
          <Upload size={13} /> {uploadLabel}
        </button>
        <input
          ref={picker}
          type="file"
          multiple
          hidden
          onChange={(event) => {
            const chosen = [...(event.target.files ?? [])].map((file) => ({ name: file.name, file }));
            event.target.value = '';
            upload(chosen);
          }}
          data-testid="files-picker"
        />
        <button type="button" className="btn btn-sm" onClick={files.newFolder} data-testid="files-new-folder">
          <FolderPlus size={13} /> 새 폴더
        </button>
        {selected.size > 0 && (
          <button
            type="button"
            className="btn btn-sm btn-danger"
            onClick={() => void files.remove([...selected])}
            data-testid="files-delete-selected"
          >
            <Trash2 size={13} />
            {selected.size}개 삭제
          </button>
        )}
        <RefreshButton onClick={files.refresh} busy={files.loading} testId="files-refresh" />
      </header>

      <nav className="files-crumbs" data-testid="files-crumbs">
        <IconButton title="/" onClick={() => go('/')}>
          <House size={13} />
        </IconButton>
        {breadcrumb(dir).map((segment) => (
          <span key={segment.path} className="files-crumb">
            <span className="files-crumb-sep">/</span>
            <button type="button" className="btn btn-sm btn-ghost" onClick={() => go(segment.path)}>
              {segment.name}
            </button>
          </span>
        ))}
      </nav>

      <div className="files-pathrow">
        <input
          className="input mono"
          placeholder="경로 입력..."
          value={pathText}
          onChange={(event) => setPathText(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') go(pathText);
          }}
          data-testid="files-path"
        />
        <button type="button" className="btn btn-sm" onClick={() => go(parentPath(dir))} data-testid="files-up">
          <ArrowUp size={13} /> 상위
        </button>
      </div>

      {card && (
        <PropertiesCard
          entry={card.entry}
          form={card.form}
          onChange={(form) => setCard({ ...card, form })}
          onApply={() => {
            setCard(null);
            files.setProperties(card.entry, card.form);
          }}
          onClose={() => setCard(null)}
        />
      )}
      {renaming && (
        <RenameBar
          name={renaming.name}
          onChange={(name) => setRenaming({ ...renaming, name })}
          onApply={() => {
            if (renaming.name.trim() === '') return;
            setRenaming(null);
            files.rename(renaming.entry, renaming.name);
          }}
          onClose={() => setRenaming(null)}
        />
      )}

      <TransferList transfers={files.transfers} onCancel={files.cancel} onDismiss={files.dismissTransfer} />

      <div className="files-main">
        <div
          className={`card files-list${dragOver ? ' files-drag' : ''}`}
          onDragOver={(event) => {
            event.preventDefault();
            setDragOver(true);
          }}
          onDragLeave={() => setDragOver(false)}
          onDrop={onDrop}
          data-testid="files-list"
        >
          <FileTable
            entries={entries}
            selected={selected}
            onSelect={select}
            actions={rowActions}
            downloading={files.downloading}
            empty={
              !files.loaded ? (
                <div className="files-empty" data-testid="files-loading">
                  <LoaderCircle size={16} className="spin" /> 로딩 중...
                </div>
              ) : files.listError ? (
                <div className="files-empty files-error" data-testid="files-list-error">
                  {/Permission denied/.test(files.listError) ? `읽기 권한 없음: ${files.listError}` : files.listError}
                </div>
              ) : (
                <div className="files-empty" data-testid="files-empty">
                  빈 디렉토리
                </div>
              )
            }
          />
          {dragOver && (
            <div className="files-drop-overlay">
              <Upload size={32} />
              <div>여기에 파일을 놓으세요</div>
              <div className="files-drop-sub">여러 파일을 한번에 업로드할 수 있습니다</div>
            </div>
          )}
          {files.listCut && (
            <div className="files-cut" data-testid="files-cut">
              항목이 너무 많아 목록이 잘렸습니다: 읽은 {entries.length}개 항목만 표시합니다
            </div>
          )}
          <div className="files-footer" data-testid="files-footer">
            <span>{files.loaded ? `${entries.length}개 항목 (${dirs}개 폴더, ${entries.length - dirs}개 파일)` : '로딩 중...'}</span>
            <span>{formatBytes(total)}</span>
          </div>
        </div>
        {viewer && (
          <ViewerPanel
            viewer={viewer}
            onChange={files.editText}
            onSave={files.save}
            saving={files.saving}
            onDownload={openEntry && !openEntry.isDir ? () => void files.download(openEntry) : undefined}
            downloadDisabled={files.downloading}
            onClose={files.closeViewer}
          />
        )}
      </div>
    </div>
  );
}
