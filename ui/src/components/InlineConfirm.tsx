// A question asked again in place. `ConfirmBar` is the question itself (its
// words, what it would take along, "확인" and "취소"); `InlineConfirm` is a
// button that turns into it on the first click, so only "확인" runs the
// action. For actions where a dialog would be too heavy; destructive actions
// still pass their guard.
import { Check, X } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { IconButton } from './IconButton';
import './components.css';

interface ConfirmBarProps {
  question: ReactNode;
  /** More of the question: a list of what goes with it, say. */
  detail?: ReactNode;
  icon?: ReactNode;
  onYes(): void;
  onNo(): void;
  /** "확인" waits (another action runs). */
  disabled?: boolean;
  danger?: boolean;
  /** Icon buttons (✓, ✗) where a row has no room for words. */
  compact?: boolean;
  className?: string;
  /** The bar's test id; its buttons add "-yes" and "-no". */
  testId?: string;
}

export function ConfirmBar({ question, detail, icon, onYes, onNo, disabled, danger, compact, className, testId }: ConfirmBarProps) {
  const label = typeof question === 'string' ? question : undefined;
  return (
    <span className={`inline-confirm${className ? ` ${className}` : ''}`} role="group" aria-label={label} data-testid={testId}>
      {icon}
      <span className="inline-confirm-question">{question}</span>
      {detail}
      <span className="inline-confirm-buttons">
        {compact ? (
          <>
            <IconButton title="확인" className="btn-danger" disabled={disabled} onClick={onYes} testId={testId && `${testId}-yes`}>
              <Check size={13} />
            </IconButton>
            <IconButton title="취소" onClick={onNo} testId={testId && `${testId}-no`}>
              <X size={13} />
            </IconButton>
          </>
        ) : (
          <>
            <button
              type="button"
              className={`btn btn-sm${danger ? ' btn-danger' : ' btn-primary'}`}
              disabled={disabled}
              onClick={onYes}
              data-testid={testId && `${testId}-yes`}
            >
              확인
            </button>
            <button type="button" className="btn btn-sm btn-ghost" onClick={onNo} data-testid={testId && `${testId}-no`}>
              취소
            </button>
          </>
        )}
      </span>
    </span>
  );
}

interface InlineConfirmProps {
  label: ReactNode;
  /** The button's tooltip and accessible name (for a button that shows only an icon). */
  title?: string;
  question: string;
  onConfirm(): void;
  disabled?: boolean;
  danger?: boolean;
  /** Shown before the question. */
  icon?: ReactNode;
  compact?: boolean;
  /** The button's own look (it is a small button, red when `danger`, otherwise). */
  buttonClassName?: string;
  /** The question's look. */
  className?: string;
  /** Told when the question opens and closes (a row that colours itself while asked). */
  onAsking?(asking: boolean): void;
  /** The button's test id. */
  testId?: string;
  /** The question's test id (its buttons add "-yes" and "-no"); the button's when not given. */
  confirmTestId?: string;
}

export function InlineConfirm({
  label,
  title,
  question,
  onConfirm,
  disabled,
  danger,
  icon,
  compact,
  buttonClassName,
  className,
  onAsking,
  testId,
  confirmTestId,
}: InlineConfirmProps) {
  const [asking, setAsking] = useState(false);
  const ask = (next: boolean) => {
    setAsking(next);
    onAsking?.(next);
  };
  if (!asking) {
    return (
      <button
        type="button"
        className={buttonClassName ?? `btn btn-sm${danger ? ' btn-danger' : ''}`}
        title={title}
        aria-label={title}
        disabled={disabled}
        onClick={() => ask(true)}
        data-testid={testId}
      >
        {label}
      </button>
    );
  }
  return (
    <ConfirmBar
      question={question}
      icon={icon}
      danger={danger}
      compact={compact}
      className={className}
      onYes={() => {
        ask(false);
        onConfirm();
      }}
      onNo={() => ask(false)}
      testId={confirmTestId ?? testId}
    />
  );
}
