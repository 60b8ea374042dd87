// The viewer, the properties card, the rename bar and the transfer list.
import { Download, Pencil, Save, X } from 'lucide-react';
import { useRef } from 'react';
import { IconButton } from '../../components/IconButton';
import { Panel } from '../../components/Panel';
import { formatBytes } from '../../lib/pure/format';
import { displayName } from './names';
import type { FileEntry } from './parse';
import { formatRate } from './transferRunner';
import type { PropertiesForm, Transfer, Viewer } from './useFiles';

export function ViewerPanel({
  viewer,
  onChange,
  onSave,
  saving,
  onDownload,
  downloadDisabled,
  onClose,
}: {
  viewer: Viewer;
  onChange(text: string): void;
  onSave(): void;
  saving: boolean;
  onDownload?(): void;
  downloadDisabled: boolean;
  onClose(): void;
}) {
  const gutter = useRef<HTMLDivElement>(null);
  const editing = viewer.kind === 'editor';
  const lineCount = editing ? viewer.text.split('\n').length : 0;
  return (
    <div className="card files-viewer" data-testid="files-viewer">
      <div className="files-viewer-head">
        <span className="mono ellipsis files-viewer-name">{displayName(viewer.name)}</span>
        <span className="spacer" />
        {editing && (
          <button
            type="button"
            className="btn btn-sm btn-primary"
            onClick={onSave}
            disabled={saving || viewer.text === viewer.original}
            data-testid="files-save"
          >
            <Save size={13} /> 저장
          </button>
        )}
        {onDownload && (
          <IconButton title="다운로드" className="" onClick={onDownload} disabled={downloadDisabled}>
            <Download size={13} />
          </IconButton>
        )}
        <IconButton title="닫기" onClick={onClose} testId="files-viewer-close">
          <X size={13} />
        </IconButton>
      </div>
      {viewer.kind === 'editor' ? (
        <div className="files-editor">
          <div className="files-gutter mono" ref={gutter} aria-hidden="true">
            {Array.from({ length: lineCount }, (_, i) => (
              <div key={i}>{i + 1}</div>
            ))}
          </div>
          <textarea
            className="files-text mono"
            spellCheck={false}
            value={viewer.text}
            onChange={(event) => onChange(event.target.value)}
            onScroll={(event) => {
              if (gutter.current) gutter.current.scrollTop = event.currentTarget.scrollTop;
            }}
            data-testid="files-editor"
          />
        </div>
      ) : (
        <div className="files-info">
          {viewer.kind === 'readonly' && (
            <div className="notice notice-error" data-testid="files-readonly">
              {viewer.reason}
            </div>
          )}
          <pre className="mono files-info-text" data-testid="files-info">
            {viewer.text}
          </pre>
          {viewer.kind === 'info' && (
            <div className="files-binary-note">바이너리 파일은 편집할 수 없습니다. 다운로드 버튼으로 받아주세요.</div>
          )}
        </div>
      )}
    </div>
  );
}

export function PropertiesCard({
  entry,
  form: card,
  onChange,
  onApply,
  onClose,
}: {
  entry: FileEntry;
  form: PropertiesForm;
  onChange(form: PropertiesForm): void;
  onApply(): void;
  onClose(): void;
}) {
  return (
    <Panel
      title={`속성: ${displayName(entry.name)}`}
      className="files-props"
      testId="files-props"
      actions={
        <IconButton title="닫기" onClick={onClose}>
          <X size={13} />
        </IconButton>
      }
    >
      <div className="files-props-fields">
        <label>
          권한 (chmod)
          <input
            className="input mono"
            placeholder="755"
            value={card.mode}
            onChange={(e) => onChange({ ...card, mode: e.target.value })}
            data-testid="files-props-mode"
          />
        </label>
        <label>
          소유자
          <input
            className="input"
            placeholder="www-data"
            value={card.owner}
            onChange={(e) => onChange({ ...card, owner: e.target.value })}
            data-testid="files-props-owner"
          />
        </label>
        <label>
          그룹
          <input
            className="input"
            placeholder="www-data"
            value={card.group}
            onChange={(e) => onChange({ ...card, group: e.target.value })}
            data-testid="files-props-group"
          />
        </label>
        {entry.isDir && (
          <label className="files-props-check">
            <input
              type="checkbox"
              checked={card.recursive}
              onChange={(e) => onChange({ ...card, recursive: e.target.checked })}
              data-testid="files-props-recursive"
            />{' '}
            하위 포함
          </label>
        )}
        <button type="button" className="btn btn-primary btn-sm" onClick={onApply} data-testid="files-props-apply">
          적용
        </button>
      </div>
      <div className="files-props-now mono">
        현재: {entry.permissions} · {entry.owner}:{entry.group} · {formatBytes(entry.size)}
      </div>
    </Panel>
  );
}

export function RenameBar({
  name,
  onChange,
  onApply,
  onClose,
}: {
  name: string;
  onChange(name: string): void;
  onApply(): void;
  onClose(): void;
}) {
  return (
    <div className="card files-rename" data-testid="files-rename">
      <Pencil size={14} />
      <span>이름 변경:</span>
      <input
        className="input mono"
        autoFocus
        value={name}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') onApply();
          if (e.key === 'Escape') onClose();
        }}
        data-testid="files-rename-input"
      />
      <button type="button" className="btn btn-sm btn-primary" onClick={onApply}>
        변경
      </button>
      <IconButton title="닫기" onClick={onClose}>
        <X size={13} />
      </IconButton>
    </div>
  );
}

export function TransferList({
  transfers,
  onCancel,
  onDismiss,
}: {
  transfers: readonly Transfer[];
  onCancel(id: string): void;
  onDismiss(id: string): void;
}) {
  if (transfers.length === 0) return null;
  return (
    <div className="files-transfers" data-testid="files-transfers">
      {transfers.map((t) => {
        const percent = t.total > 0 ? Math.min(100, Math.round((t.done / t.total) * 100)) : 0;
        return (
          <div key={t.id} className={`files-transfer${t.result ? (t.result.ok ? ' ok' : ' failed') : ''}`} data-testid="files-transfer">
            <span className="files-transfer-dir">{t.direction === 'up' ? '↑' : '↓'}</span>
            <span className="ellipsis files-transfer-name mono">{t.name}</span>
            {t.result ? (
              <span className="files-transfer-result" data-testid="files-transfer-result">
                {t.result.text}
              </span>
            ) : (
              <>
                <progress max={100} value={percent} data-testid="files-transfer-bar" />
                <span className="files-transfer-figures mono">
                  {t.stage} {formatBytes(t.done)} / {formatBytes(t.total)} · {formatRate(t.rate, formatBytes)}
                </span>
              </>
            )}
            {!t.result && t.cancellable && (
              <button type="button" className="btn btn-sm" onClick={() => onCancel(t.id)} data-testid="files-transfer-cancel">
                취소
              </button>
            )}
            {t.result && (
              <IconButton title="닫기" onClick={() => onDismiss(t.id)}>
                <X size={12} />
              </IconButton>
            )}
          </div>
        );
      })}
    </div>
  );
}
