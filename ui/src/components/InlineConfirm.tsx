// A button that asks again in place: the first click turns it into
// "확인" and "취소"; only "확인" runs the action. For actions where a native
// dialog would be too heavy; destructive actions still pass their guard.
import { useState, type ReactNode } from 'react';
import './components.css';

interface InlineConfirmProps {
  label: ReactNode;
  question: string;
  onConfirm(): void;
  disabled?: boolean;
  danger?: boolean;
  testId?: string;
}

export function InlineConfirm({ label, question, onConfirm, disabled, danger, testId }: InlineConfirmProps) {
  const [asking, setAsking] = useState(false);
  if (!asking) {
    return (
      <button
        type="button"
        className={`btn btn-sm${danger ? ' btn-danger' : ''}`}
        disabled={disabled}
        onClick={() => setAsking(true)}
        data-testid={testId}
      >
        {label}
      </button>
    );
  }
  return (
    <span className="inline-confirm" role="group" aria-label={question}>
      <span>{question}</span>
      <button
        type="button"
        className={`btn btn-sm${danger ? ' btn-danger' : ' btn-primary'}`}
        onClick={() => {
          setAsking(false);
          onConfirm();
        }}
        data-testid={testId && `${testId}-yes`}
      >
        확인
      </button>
      <button type="button" className="btn btn-sm btn-ghost" onClick={() => setAsking(false)} data-testid={testId && `${testId}-no`}>
        취소
      </button>
    </span>
  );
}
