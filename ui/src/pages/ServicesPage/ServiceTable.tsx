// The table of services with their state and the start, stop and restart buttons.
import { LoaderCircle, Play, RotateCw, Square } from 'lucide-react';
import type { ServiceAction } from './commands';
import type { ServiceInfo } from '../../lib/pure/records';
import { rowActions, stateBadge } from './filter';

const BUTTONS: Record<ServiceAction, { title: string; icon: typeof Play; className: string }> = {
  start: { title: '시작', icon: Play, className: 'svc-act-start' },
  stop: { title: '중지', icon: Square, className: 'svc-act-stop' },
  restart: { title: '재시작', icon: RotateCw, className: 'svc-act-restart' },
};

const BADGE_CLASS = { green: 'badge badge-green', red: 'badge badge-red', neutral: 'badge svc-badge-neutral' } as const;

interface Props {
  services: ServiceInfo[];
  /** The action running for a service, if any: its button spins and the row waits. */
  runningAction(name: string): ServiceAction | undefined;
  onAction(action: ServiceAction, name: string): void;
}

export function ServiceTable({ services, runningAction, onAction }: Props) {
  return (
    <table className="table svc-table" data-testid="services-table">
      <colgroup>
        <col className="svc-col-name" />
        <col className="svc-col-state" />
        <col />
        <col className="svc-col-actions" />
      </colgroup>
      <thead>
        <tr>
          <th>서비스</th>
          <th>상태</th>
          <th>설명</th>
          <th className="svc-actions-head">동작</th>
        </tr>
      </thead>
      <tbody>
        {services.map((service) => {
          const badge = stateBadge(service.status);
          const running = runningAction(service.name);
          return (
            <tr key={service.name} data-testid="service-row">
              <td className="mono svc-name">
                <div className="ellipsis" title={service.name}>
                  {service.name}
                </div>
              </td>
              <td>
                <span className={BADGE_CLASS[badge.tone]} title={service.status}>
                  <span className="dot" style={{ background: 'currentColor' }} />
                  {badge.label}
                </span>
              </td>
              <td className="svc-desc">
                <div className="ellipsis" title={service.description || undefined}>
                  {service.description}
                </div>
              </td>
              <td>
                <div className="svc-actions">
                  {rowActions(service.status).map((action) => {
                    const button = BUTTONS[action];
                    const Icon = running === action ? LoaderCircle : button.icon;
                    return (
                      <button
                        key={action}
                        type="button"
                        className={`btn btn-sm btn-icon btn-ghost ${button.className}`}
                        title={button.title}
                        aria-label={`${service.name} ${button.title}`}
                        disabled={running !== undefined}
                        onClick={() => onAction(action, service.name)}
                      >
                        <Icon size={13} className={running === action ? 'spin' : undefined} />
                      </button>
                    );
                  })}
                </div>
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
