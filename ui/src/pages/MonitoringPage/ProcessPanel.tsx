// The busiest processes, by CPU or memory share, each with a kill button.
// While the pointer is on the rows they keep their places: the new order
// comes when it leaves, so a refresh never slides another process's kill
// button under it. The kill question drawn over the rows is no leaving: the
// hold ends at the first move outside the rows once it is answered.
import { Cpu, Loader2, X } from 'lucide-react';
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { Panel } from '../../components/Panel';
import { pendingQuestions, subscribeQuestions } from '../../components/questions';
import { cpuTone, heldRows, memTone, topProcesses, type ProcessRow, type SortKey } from './processes';
import { percentText } from './figures';
import type { ProcessInfo } from '../../lib/pure/records';

interface ProcessPanelProps {
  processes: ProcessInfo[];
  killingPid: number | null;
  onKill: (process: ProcessInfo) => void;
}

export default function ProcessPanel({ processes, killingPid, onKill }: ProcessPanelProps) {
  const [sortKey, setSortKey] = useState<SortKey>('cpu');
  const [held, setHeld] = useState<ProcessInfo[] | null>(null);
  const ordered = useMemo(() => topProcesses(processes, sortKey), [processes, sortKey]);
  const rows: ProcessRow[] = useMemo(() => (held ? heldRows(held, processes) : ordered), [held, processes, ordered]);
  const asking = useSyncExternalStore(subscribeQuestions, () => pendingQuestions().length > 0);
  const list = useRef<HTMLDivElement>(null);
  const holding = held !== null;
  useEffect(() => {
    if (asking || !holding) return;
    const moved = (event: PointerEvent) => {
      if (!list.current?.contains(event.target as Node)) setHeld(null);
    };
    document.addEventListener('pointermove', moved);
    return () => document.removeEventListener('pointermove', moved);
  }, [asking, holding]);

  return (
    <Panel
      icon={<Cpu size={14} />}
      title=" 프로세스 TOP"
      className="mon-panel mon-panel-processes"
      testId="mon-processes"
      actions={
        <span className="mon-sort">
          {(['cpu', 'mem'] as const).map((key) => (
            <button
              key={key}
              type="button"
              className={`mon-sort-btn${sortKey === key ? ' active' : ''}`}
              aria-pressed={sortKey === key}
              onClick={() => setSortKey(key)}
            >
              {key === 'cpu' ? 'CPU' : 'MEM'}
            </button>
          ))}
        </span>
      }
    >
      <div
        ref={list}
        className="mon-rows"
        onPointerEnter={() => setHeld((current) => current ?? ordered)}
        onPointerLeave={() => {
          if (!asking) setHeld(null);
        }}
      >
        {rows.map((process) => {
          const cpu = process.cpu ?? 0;
          const mem = process.mem ?? 0;
          const killing = killingPid === process.pid;
          return (
            <div
              className={`mon-process${process.stale ? ' mon-process-stale' : ''}`}
              key={process.pid}
              data-testid="mon-process"
              data-pid={process.pid}
            >
              <span className="mon-process-pid mono">{process.pid}</span>
              <span className={`mon-process-share mono mon-tone-${cpuTone(cpu)}`}>{percentText(cpu)}</span>
              <span className={`mon-process-share mono mon-tone-${memTone(mem)}`}>{percentText(mem)}</span>
              <span className="mon-process-command mono ellipsis" title={process.command}>
                {process.command}
              </span>
              <button
                type="button"
                className="mon-kill"
                data-testid="mon-kill"
                disabled={killing || process.stale}
                onClick={() => onKill(process)}
              >
                {killing ? <Loader2 size={12} className="spin" /> : <X size={12} />}
              </button>
            </div>
          );
        })}
      </div>
    </Panel>
  );
}
