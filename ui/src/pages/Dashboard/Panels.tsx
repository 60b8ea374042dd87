// The three lower panels: system information, services and disks.
import { HardDrive, Info, Server } from 'lucide-react';
import type { ServerStatus } from '../../store/types';
import { diskView, isServiceUp, systemRows } from './metrics';
import type { DiskInfo, ServiceInfo } from '../../lib/pure/records';

function EmptyList({ loading }: { loading: boolean }) {
  return <div className="dash-empty">{loading ? '...' : '없음'}</div>;
}

export function SystemPanel({ status }: { status: ServerStatus | undefined }) {
  return (
    <section className="card dash-panel" data-testid="dash-system">
      <h2 className="card-title">
        <Info size={14} /> 시스템 정보
      </h2>
      <dl className="dash-info">
        {systemRows(status).map((row) => (
          <div className="dash-info-row" key={row.label}>
            <dt>{row.label}</dt>
            <dd className="ellipsis" title={row.value === '-' ? undefined : row.value} data-testid={`dash-info-${row.label}`}>
              {row.value}
            </dd>
          </div>
        ))}
      </dl>
    </section>
  );
}

export function ServicesPanel({ services, loading }: { services: ServiceInfo[]; loading: boolean }) {
  return (
    <section className="card dash-panel" data-testid="dash-services">
      <h2 className="card-title">
        <Server size={14} /> 서비스 ({services.length})
      </h2>
      {services.length === 0 ? (
        <EmptyList loading={loading} />
      ) : (
        <ul className="dash-list scroll-thin">
          {services.map((service) => (
            <li className="dash-service" key={service.name} title={service.description || undefined}>
              <span className="dot" style={{ background: isServiceUp(service.status) ? 'var(--green)' : 'var(--red)' }} />
              <span className="ellipsis mono">{service.name}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

export function DisksPanel({ disks, loading }: { disks: DiskInfo[]; loading: boolean }) {
  return (
    <section className="card dash-panel" data-testid="dash-disks">
      <h2 className="card-title">
        <HardDrive size={14} /> 디스크 ({disks.length})
      </h2>
      {disks.length === 0 ? (
        <EmptyList loading={loading} />
      ) : (
        <div className="dash-list scroll-thin">
          {disks.map((disk, index) => {
            const view = diskView(disk);
            return (
              <div className="dash-disk" key={`${view.mountPoint}\u0000${index}`} data-testid="dash-disk">
                <div className="dash-disk-head">
                  <span className="ellipsis mono">{view.mountPoint}</span>
                  <span className="dash-disk-percent" style={{ color: view.color }}>
                    {view.percentText}
                  </span>
                </div>
                <div className="dash-disk-track">
                  <div className="dash-disk-bar" style={{ width: `${view.bar}%`, background: view.color }} />
                </div>
                <div className="dash-disk-foot">
                  <span className="ellipsis">{view.filesystem}</span>
                  <span>{view.usage}</span>
                </div>
              </div>
            );
          })}
        </div>
      )}
    </section>
  );
}
