// A detached job while it runs and once it ended: its state and the tail of its log.
import { LoaderCircle } from 'lucide-react';
import { useEffect, useRef } from 'react';
import './components.css';

interface JobProgressProps {
  title: string;
  /** The exit status once ended; null while running. */
  status: number | null;
  tail: readonly string[];
  /** Why the page stopped following the job, if it did. */
  error?: string;
  testId?: string;
}

export function JobProgress({ title, status, tail, error, testId }: JobProgressProps) {
  const box = useRef<HTMLPreElement>(null);
  useEffect(() => {
    const element = box.current;
    if (element) element.scrollTop = element.scrollHeight;
  }, [tail]);
  const state =
    error !== undefined ? (
      <span className="badge badge-yellow">{error}</span>
    ) : status === null ? (
      <span className="badge badge-blue">
        <LoaderCircle size={12} className="spin" /> 진행 중
      </span>
    ) : status === 0 ? (
      <span className="badge badge-green">완료</span>
    ) : (
      <span className="badge badge-red">실패 (종료 코드 {status})</span>
    );
  return (
    <div className="job-progress" data-testid={testId} data-status={status ?? ''}>
      <div className="job-head">
        <strong>{title}</strong>
        {state}
      </div>
      <pre className="job-log scroll-thin mono" ref={box}>
        {tail.join('\n')}
      </pre>
    </div>
  );
}
