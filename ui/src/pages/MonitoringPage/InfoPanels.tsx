// The small list panels: logged-in users, service states, listening ports
// and Docker containers.
import { Container as ContainerIcon, Layers, Plug, Users } from 'lucide-react';
import type { ReactNode } from 'react';
import { Panel } from '../../components/Panel';
import { containerRunning, containerStatusWords } from './figures';
import type { PortInfo } from '../../lib/pure/records';
import type { Container, LoggedInUser, ServiceState } from './types';

/** A Monitoring list: the kit's card with its rows scrolling inside. */
export function ListPanel({
  icon,
  title,
  className,
  testId,
  children,
}: {
  icon: ReactNode;
  title: string;
  className?: string;
  testId: string;
  children: ReactNode;
}) {
  return (
    <Panel icon={icon} title={title} className={`mon-panel${className ? ` ${className}` : ''}`} testId={testId}>
      <div className="mon-rows scroll-thin">{children}</div>
    </Panel>
  );
}

export function UsersPanel({ users }: { users: LoggedInUser[] }) {
  return (
    <ListPanel icon={<Users size={14} />} title={` 현재 접속자 (${users.length})`} testId="mon-users">
      {users.length === 0 ? (
        <div className="mon-empty">접속자 없음</div>
      ) : (
        users.map((entry, index) => (
          <div className="mon-row" key={index} title={entry.since}>
            <span className="mon-row-main ellipsis">{entry.user}</span>
            <span className="mon-row-side mono">{entry.ip}</span>
          </div>
        ))
      )}
    </ListPanel>
  );
}

export function ServicesPanel({ services }: { services: ServiceState[] }) {
  return (
    <ListPanel icon={<Layers size={14} />} title=" 서비스 상태" testId="mon-services">
      <div className="mon-service-grid">
        {services.map((service) => (
          <div className="mon-service" key={service.name}>
            <span className="dot" style={{ background: service.active ? 'var(--green)' : 'var(--red)' }} />
            <span className="ellipsis">{service.name}</span>
          </div>
        ))}
      </div>
    </ListPanel>
  );
}

export function PortsPanel({ ports }: { ports: PortInfo[] }) {
  return (
    <ListPanel icon={<Plug size={14} />} title={` 열린 포트 (${ports.length})`} testId="mon-ports">
      {ports.map((port, index) => (
        <div className="mon-row mon-port" key={`${port.address}:${port.port}:${index}`} data-port={port.port}>
          <span className="mon-port-number mono">{port.port}</span>
          <span className="mon-row-main ellipsis">{port.process}</span>
          <span className="mon-row-side mono ellipsis">{port.address}</span>
        </div>
      ))}
    </ListPanel>
  );
}

export function DockerPanel({ containers }: { containers: Container[] }) {
  return (
    <ListPanel icon={<ContainerIcon size={14} />} title={` Docker (${containers.length})`} testId="mon-docker">
      {containers.map((container, index) => (
        <div className="mon-row" key={`${container.name}:${index}`} title={container.image}>
          <span className="mon-row-main ellipsis">{container.name}</span>
          <span className="mon-row-side" style={{ color: containerRunning(container.status) ? 'var(--green)' : 'var(--red)' }}>
            {containerStatusWords(container.status)}
          </span>
        </div>
      ))}
    </ListPanel>
  );
}
