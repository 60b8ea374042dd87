// The four metric cards: CPU, memory, disk and network.
import { Cpu, HardDrive, MemoryStick, Network } from 'lucide-react';
import type { ServerStatus } from '../../store/types';
import { metricCards, type MetricKind } from './metrics';
import { SparkLine } from './SparkLine';
import type { SparkLines } from './useSparkLines';

const ICONS: Record<MetricKind, typeof Cpu> = { cpu: Cpu, memory: MemoryStick, disk: HardDrive, network: Network };

export function MetricCards({ status, sparks }: { status: ServerStatus | undefined; sparks: SparkLines }) {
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
            <SparkLine values={sparks[card.kind] ?? []} color={card.color} testId={`dash-spark-${card.kind}`} />
            <div className="dash-card-track">
              {card.bar !== null && <div className="dash-card-bar" style={{ width: `${card.bar}%`, background: card.color }} />}
            </div>
          </div>
        );
      })}
    </div>
  );
}
