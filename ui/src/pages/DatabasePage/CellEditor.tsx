// The editor opened on a cell: a text box over the cell (line breaks kept:
// Enter confirms, Shift+Enter breaks the line, Escape drops the draft,
// leaving the box confirms) and, for a column that may be NULL, a NULL
// switch. A NULL cell opens empty with the switch on, so confirming it
// unchanged keeps it NULL.
import { useEffect, useRef, useState, type CSSProperties } from 'react';

export interface EditorPlace {
  top: number;
  left: number;
  width: number;
}

interface CellEditorProps {
  column: string;
  value: string | null;
  nullable: boolean;
  place: EditorPlace;
  onConfirm(value: string | null): void;
  onCancel(): void;
}

export function CellEditor({ column, value, nullable, place, onConfirm, onCancel }: CellEditorProps) {
  const [text, setText] = useState(value ?? '');
  const [isNull, setIsNull] = useState(value === null);
  const box = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLTextAreaElement>(null);
  const done = useRef(false);

  useEffect(() => {
    const timer = window.setTimeout(() => {
      input.current?.focus();
      input.current?.select();
    }, 30);
    return () => window.clearTimeout(timer);
  }, []);

  const finish = (confirmed: boolean) => {
    if (done.current) return;
    done.current = true;
    if (confirmed) onConfirm(isNull ? null : text);
    else onCancel();
  };

  const style: CSSProperties = { top: place.top, left: place.left, width: Math.max(260, place.width) };
  return (
    <div
      className="db-cell-editor"
      style={style}
      ref={box}
      data-testid="db-cell-editor"
      onBlur={(event) => {
        if (!box.current?.contains(event.relatedTarget as Node | null)) finish(true);
      }}
    >
      <div className="db-cell-editor-head">
        <span className="mono">{column}</span>
        <span className="spacer" />
        {nullable && (
          <label className="db-null-switch">
            <input type="checkbox" checked={isNull} onChange={(event) => setIsNull(event.target.checked)} data-testid="db-cell-null" />
            NULL
          </label>
        )}
      </div>
      <textarea
        ref={input}
        className="input mono db-cell-input"
        value={text}
        rows={Math.min(8, Math.max(2, text.split('\n').length))}
        spellCheck={false}
        onChange={(event) => {
          setText(event.target.value);
          setIsNull(false);
        }}
        onKeyDown={(event) => {
          if (event.key === 'Escape') {
            event.preventDefault();
            finish(false);
          } else if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
            event.preventDefault();
            finish(true);
          }
        }}
        data-testid="db-cell-input"
      />
      <span className="form-hint">Enter 확인 · Shift+Enter 줄바꿈 · Esc 취소</span>
    </div>
  );
}
