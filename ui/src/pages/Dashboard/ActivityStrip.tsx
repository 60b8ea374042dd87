// The five activity counters in one row.
import type { ActivityCounters } from './activity';

interface Counter {
  key: keyof ActivityCounters;
  label: string;
  value: number;
  color: string;
}

function counters(activity: ActivityCounters): Counter[] {
  return [
    { key: 'who', label: '접속자', value: activity.who, color: 'var(--accent)' },
    { key: 'webReqs', label: '웹 요청', value: activity.webReqs, color: 'var(--blue)' },
    { key: 'procs', label: '프로세스', value: activity.procs, color: 'var(--green)' },
    { key: 'conn', label: 'TCP 연결', value: activity.conn, color: '#8b5cf6' },
    {
      key: 'sshFails',
      label: 'SSH 실패',
      value: activity.sshFails,
      color: activity.sshFails > 100 ? 'var(--red)' : 'var(--text-tertiary)',
    },
  ];
}

export function ActivityStrip({ activity }: { activity: ActivityCounters }) {
  return (
    <div className="card dash-activity" data-testid="dash-activity">
      {counters(activity).map((counter) => (
        <div className="dash-counter" key={counter.key} data-testid={`dash-counter-${counter.key}`}>
          <div className="dash-counter-value" data-testid="dash-counter-value" style={{ color: counter.color }}>
            {counter.value.toLocaleString()}
          </div>
          <div className="dash-counter-label">{counter.label}</div>
        </div>
      ))}
    </div>
  );
}
