// The seven stat cards under the charts.
import { formatBytes } from '../../shell/pageContract';
import { percentText, sshFailureColor, swapPercent, swapText, webTotalsNote } from './figures';
import type { Sample } from './samples';
import type { DetailView } from './useMonitoring';

interface Stat {
  label: string;
  value: string;
  note?: string;
  color: string;
  /** Filled share of the bar under the value; no bar when absent or 0. */
  percent?: number;
}

function StatCard({ label, value, note, color, percent }: Stat) {
  return (
    <div className="card mon-stat" data-testid="mon-stat">
      <div className="mon-stat-label">{label}</div>
      <div className="mon-stat-value mono" style={{ color }}>
        {value}
        {note !== undefined && (
          <>
            {' '}
            <span className="mon-stat-note">{note}</span>
          </>
        )}
      </div>
      {percent !== undefined && percent > 0 && (
        <div className="mon-stat-bar">
          <div style={{ width: `${Math.min(100, percent)}%`, background: color }} />
        </div>
      )}
    </div>
  );
}

interface StatCardsProps {
  sample: Sample;
  detail: DetailView;
  processCount: number;
  portCount: number;
}

export default function StatCards({ sample, detail, processCount, portCount }: StatCardsProps) {
  const { swap, webTotals } = detail;
  const stats: Stat[] = [
    { label: 'CPU', value: percentText(sample.cpu), color: '#6366f1', percent: sample.cpu },
    {
      label: '메모리',
      value: formatBytes(sample.memoryUsed),
      note: `/ ${formatBytes(sample.memoryTotal)}`,
      color: '#22c55e',
      percent: sample.memoryPercent,
    },
    { label: '스왑', value: swapText(swap.used, swap.total), color: '#8b5cf6', percent: swapPercent(swap.used, swap.total) },
    { label: '연결', value: String(detail.connections), note: 'TCP', color: '#3b82f6' },
    { label: '프로세스', value: String(processCount), note: `${portCount}포트`, color: '#ec4899' },
    { label: 'SSH 실패', value: String(detail.sshFailures), note: '총 시도', color: sshFailureColor(detail.sshFailures) },
    {
      label: '웹 요청',
      value: webTotals.total.toLocaleString(),
      note: webTotalsNote(webTotals.unique, webTotals.errors),
      color: '#f59e0b',
    },
  ];
  return (
    <div className="mon-stats">
      {stats.map((stat) => (
        <StatCard key={stat.label} {...stat} />
      ))}
    </div>
  );
}
