// Live view of the active server: charts, stat cards, process, port, service,
// user, container and web-request panels, polled while the page is shown.
import { Activity } from 'lucide-react';
import { useState } from 'react';
import { HISTORY_RANGES, type HistoryRange } from '../../lib/pure/history';
import { NotConnected, PulseDot, useActiveServer, useStore } from '../../shell/pageContract';
import ChartCard, { type ChartSeries } from './ChartCard';
import { footerLeft, footerRight, loadText, networkText, percentText } from './figures';
import { DockerPanel, PortsPanel, ServicesPanel, UsersPanel } from './InfoPanels';
import ProcessPanel from './ProcessPanel';
import { autoRange, percentRange } from './samples';
import StatCards from './StatCards';
import { useHistoryCharts } from './useHistoryCharts';
import { useMonitoring } from './useMonitoring';
import WebPanel from './WebPanel';
import './MonitoringPage.css';

const CPU_SERIES: ChartSeries[] = [{ color: '#6366f1', filled: true }];
const MEMORY_SERIES: ChartSeries[] = [{ color: '#22c55e', filled: true }];
const LOAD_SERIES: ChartSeries[] = [{ color: '#eab308', filled: false }];
const NETWORK_SERIES: ChartSeries[] = [
  { color: '#3b82f6', filled: true, mark: '↓' },
  { color: '#ef4444', filled: false, mark: '↑' },
];

export default function MonitoringPage() {
  const { serverId, connected } = useActiveServer();
  // A fresh page state per server: its histories and counter reading belong to that server only.
  return <MonitoringView key={serverId ?? ''} serverId={serverId} connected={connected} />;
}

function MonitoringView({ serverId, connected }: { serverId: string | null; connected: boolean }) {
  const monitoring = useMonitoring(serverId, connected);
  const status = useStore((state) => (serverId ? state.serverStatuses[serverId] : undefined));
  const [range, setRange] = useState<HistoryRange>(HISTORY_RANGES[0]);
  const past = useHistoryCharts(serverId, range);

  if (!connected) return <NotConnected icon={<Activity size={36} strokeWidth={1.5} />} />;

  const { sample, processes, ports, detail, killingPid, kill } = monitoring;
  const live = range.seconds === 0;
  const histories = live ? monitoring.histories : past.histories;
  const span = live ? undefined : past.span;
  return (
    <div className="page mon-page scroll-thin" data-testid="monitoring-page">
      <div className="mon-ranges" role="tablist" data-testid="mon-ranges">
        {HISTORY_RANGES.map((entry) => (
          <button
            key={entry.id}
            type="button"
            role="tab"
            aria-selected={entry.id === range.id}
            className={`mon-range${entry.id === range.id ? ' active' : ''}`}
            onClick={() => setRange(entry)}
          >
            {entry.label}
          </button>
        ))}
        {!live && past.error && <span className="mon-range-error">{past.error}</span>}
      </div>
      {/* A past range's charts are drawn anew: their points are another kind than the live ones. */}
      <div className="mon-charts" key={range.id} data-range={range.id}>
        <ChartCard
          title="CPU"
          unit="%"
          current={percentText(sample.cpu)}
          points={histories.cpu}
          series={CPU_SERIES}
          range={percentRange}
          span={span}
        />
        <ChartCard
          title="메모리"
          unit="%"
          current={percentText(sample.memoryPercent)}
          points={histories.memory}
          series={MEMORY_SERIES}
          range={percentRange}
          span={span}
        />
        <ChartCard
          title="로드"
          unit=""
          current={loadText(sample.load[0])}
          points={histories.load}
          series={LOAD_SERIES}
          range={autoRange}
          span={span}
        />
        <ChartCard
          title="네트워크"
          unit={live ? ' B' : ' B/s'}
          current={networkText(sample.rxDelta, sample.txDelta)}
          points={histories.network}
          series={NETWORK_SERIES}
          range={autoRange}
          span={span}
        />
      </div>

      <StatCards sample={sample} detail={detail} processCount={detail.processTotal} portCount={ports.length} />

      <div className="mon-panels">
        <ProcessPanel processes={processes} killingPid={killingPid} onKill={(process) => void kill(process)} />
        <div className="mon-column">
          <UsersPanel users={detail.users} />
          <ServicesPanel services={detail.services} />
          {detail.docker && <DockerPanel containers={detail.containers} />}
        </div>
        <div className="mon-column">
          <PortsPanel ports={ports} />
          <WebPanel requests={detail.webRequests} />
        </div>
      </div>

      <footer className="mon-footer" data-testid="mon-footer">
        <span className="mon-footer-left">
          <PulseDot beat={sample} style={{ background: 'var(--green)' }} />
          <span data-testid="mon-footer-points">{footerLeft(status, histories.cpu.length)}</span>
        </span>
        <span className="mon-footer-right ellipsis">{footerRight(status)}</span>
      </footer>
    </div>
  );
}
