// The four metric cards: CPU, memory, disk and network.
import { Cpu, HardDrive, MemoryStick, Network } from 'lucide-react';
import type { ServerStatus } from '../../store/types';
import { metricCards, type MetricKind } from './metrics';

const ICONS: Record<MetricKind, typeof Cpu> = { cpu: Cpu, memory: MemoryStick, disk: HardDrive, network: Network };

export function MetricCards({ status }: { status: ServerStatus | undefined }) {
  return (
    <div className="dash-cards">
      {metricCards(status).map((card) => {
        const Icon = ICONS[card.kind];
        return (
          <div className="card dash-card" key={card.kind} data-testid={`dash-card-${card.kind}`}>
            <div className="dash-card-head">
              <span className="dash-card-label">{card.label}</span>
              <span className="dash-card-icon" style={{ color: card.color, background: `${card.color}1f` }}>
                <Icon size={15} />
              </span>
            </div>
            <div className="dash-card-value">{card.value}</div>
            <div className="dash-card-detail">{card.detail ?? ' '}</div>
            <div className="dash-card-track">
              {card.bar !== null && <div className="dash-card-bar" style={{ width: `${card.bar}%`, background: card.color }} />}
            </div>
          </div>
        );
      })}
    </div>
  );
}
