// The configuration editor: the file's exact text with line numbers, saved
// through the safe apply (kept, tested, reloaded, or put back).
import { X } from 'lucide-react';
import type { EditorState } from './useSites';

/** The text area grows with its text; the frame around it scrolls past 400 pixels. */
const LINE_HEIGHT = 17.6;

interface Props {
  editor: EditorState;
  saving: boolean;
  onChange(content: string): void;
  onSave(): void;
  onRevert(): void;
  onClose(): void;
  onOpenFile(path: string): void;
}

export function EditorCard({ editor, saving, onChange, onSave, onRevert, onClose, onOpenFile }: Props) {
  const unchanged = editor.content === editor.baseline;
  const lineCount = editor.content.split('\n').length;
  return (
    <section className="card site-editor" data-testid="site-editor">
      <div className="site-editor-head">
        <h2 className="card-title">{editor.domain}</h2>
        <span className="mono site-editor-path ellipsis" title={editor.path} data-testid="site-editor-path">
          {editor.path}
        </span>
        <span className="spacer" />
        <button type="button" className="btn btn-sm btn-primary" disabled={unchanged || saving} onClick={onSave} data-testid="site-save">
          {saving ? '저장 중...' : '저장 + 적용'}
        </button>
        <button type="button" className="btn btn-sm" disabled={unchanged || saving} onClick={onRevert} data-testid="site-revert">
          되돌리기
        </button>
        <button
          type="button"
          className="btn btn-sm btn-icon btn-ghost"
          title="닫기"
          aria-label="닫기"
          disabled={saving}
          onClick={onClose}
          data-testid="site-editor-close"
        >
          <X size={14} />
        </button>
      </div>
      {editor.files.length > 1 && (
        <div className="site-editor-files" role="group" aria-label="설정 파일">
          {editor.files.map((path) => (
            <button
              key={path}
              type="button"
              className="btn btn-sm"
              aria-pressed={path === editor.path}
              disabled={saving}
              onClick={() => path !== editor.path && onOpenFile(path)}
            >
              {path.slice(path.lastIndexOf('/') + 1)}
            </button>
          ))}
        </div>
      )}
      {editor.message && (
        <div
          className={`notice ${editor.message.ok ? 'notice-success' : 'notice-error'} site-editor-message`}
          role="status"
          data-testid="site-editor-message"
        >
          {editor.message.text}
        </div>
      )}
      <div className="site-editor-frame scroll-thin">
        <pre className="site-editor-gutter mono" aria-hidden="true">
          {Array.from({ length: lineCount }, (_, index) => index + 1).join('\n')}
        </pre>
        <textarea
          className="site-editor-text mono"
          style={{ height: lineCount * LINE_HEIGHT + 16 }}
          value={editor.content}
          onChange={(event) => onChange(event.target.value)}
          spellCheck={false}
          wrap="off"
          aria-label={`${editor.domain} 설정`}
          data-testid="site-editor-text"
        />
      </div>
      <div className="site-editor-foot">
        <span>저장 시: 백업 생성 → 문법 검사 → 통과하면 적용, 실패하면 자동 복구</span>
        <span className="spacer" />
        <span>{editor.webServer === 'nginx' ? 'Nginx' : 'Apache'}</span>
      </div>
    </section>
  );
}
