// The live log of a multi-step run, kept scrolled to its newest line.
import { useEffect, useRef } from 'react';
import type { StepLogLine } from '../lib/runners/steps';
import './components.css';

const MARK = { start: '▶ ', ok: '✓ ', fail: '✕ ', output: '', stopped: '■ ' } as const;

/** `marks` off: the lines carry their own signs (texts such as "✅ …"), the kind only colours them. */
export function StepLog({ lines, testId, marks = true }: { lines: readonly StepLogLine[]; testId?: string; marks?: boolean }) {
  const box = useRef<HTMLPreElement>(null);
  useEffect(() => {
    const element = box.current;
    if (element) element.scrollTop = element.scrollHeight;
  }, [lines]);
  return (
    <pre className="step-log scroll-thin mono" ref={box} data-testid={testId}>
      {lines.map((line, index) => (
        <div key={index} className={`step-line-${line.kind}`}>
          {marks && MARK[line.kind]}
          {line.text}
        </div>
      ))}
    </pre>
  );
}
