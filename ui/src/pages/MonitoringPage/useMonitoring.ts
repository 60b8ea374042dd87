// The page's two pollers and the kill action. A fast refresh (status and
// processes) runs every 3 s, a slow one (detail command and ports) at start
// and every 15 s. A refresh still running for the server makes the tick skip
// it, and nothing answered after the page was left or the server changed
// reaches the page.
import { useCallback } from 'react';
import { confirm, invoke, run, updateStatus, useAction, usePageData, type LoadContext } from '../../shell/pageContract';
import { fetchServerStatus } from '../../lib/runners/serverStatus';
import type { ServerStatus } from '../../store/types';
import { DETAIL_COMMAND } from './detailCommand';
import { parseDetail } from './detailParsers';
import { killQuestion } from './processes';
import { appendSample, EMPTY_HISTORIES, sampleOf, timeLabel, type CounterReading, type Histories, type Sample } from './samples';
import type { PortInfo, ProcessInfo } from '../../lib/pure/records';
import type { DetailData } from './types';

export const FAST_INTERVAL_MS = 3000;
export const SLOW_INTERVAL_MS = 5 * FAST_INTERVAL_MS;
/** The termination signal by number: kill_process takes digits only. */
export const TERMINATE_SIGNAL = '15';

const EMPTY_SAMPLE: Sample = {
  cpu: 0,
  memoryUsed: 0,
  memoryTotal: 0,
  memoryPercent: 0,
  load: [0, 0, 0],
  rxDelta: 0,
  txDelta: 0,
};

export interface DetailView extends Omit<DetailData, 'webRequests'> {
  webRequests: NonNullable<DetailData['webRequests']>;
}

const EMPTY_DETAIL: DetailView = {
  users: [],
  connections: 0,
  swap: { used: 0, total: 0 },
  processTotal: 0,
  sshFailures: 0,
  docker: false,
  containers: [],
  services: [],
  webRequests: [],
  webTotals: { total: 0, unique: 0, errors: 0 },
};

export interface Monitoring {
  sample: Sample;
  histories: Histories;
  processes: ProcessInfo[];
  ports: PortInfo[];
  detail: DetailView;
  killingPid: number | null;
  kill: (process: ProcessInfo) => Promise<void>;
}

interface FastData {
  sample: Sample;
  histories: Histories;
  processes: ProcessInfo[];
  /** The network counters of the last snapshot, for the next difference. */
  reading: CounterReading;
}

interface SlowData {
  detail: DetailView;
  ports: PortInfo[];
}

const initialFast = (): FastData => ({ sample: EMPTY_SAMPLE, histories: EMPTY_HISTORIES, processes: [], reading: { rx: 0, tx: 0 } });
const initialSlow = (): SlowData => ({ detail: EMPTY_DETAIL, ports: [] });
// Histories and lists stay while the server is away; they belong to this server alone (see below).
const keep = <T>(previous: T) => previous;

async function loadFast({ serverId, current, update }: LoadContext<FastData>): Promise<void> {
  let status: ServerStatus | null = null;
  try {
    status = (await fetchServerStatus(serverId)) ?? null;
  } catch {
    // A failed snapshot changes nothing; the next tick tries again.
  }
  if (!current()) return;
  let list: ProcessInfo[] | null = null;
  try {
    const answer = await invoke<ProcessInfo[]>('get_processes', { serverId });
    if (Array.isArray(answer)) list = answer;
  } catch {
    // The previous list stays.
  }
  if (!current()) return;
  // Both answers land together: one repaint of the window per refresh, not two.
  if (status) updateStatus(serverId, status);
  const time = timeLabel(new Date());
  update((previous) => {
    const next = status ? sampleOf(status, previous.reading) : null;
    return {
      sample: next ? next.sample : previous.sample,
      reading: next ? next.reading : previous.reading,
      histories: next ? appendSample(previous.histories, next.sample, time) : previous.histories,
      processes: list ?? previous.processes,
    };
  });
}

async function loadSlow({ serverId, current, update }: LoadContext<SlowData>): Promise<void> {
  let output: string;
  try {
    output = await run(serverId, DETAIL_COMMAND);
  } catch {
    return;
  }
  if (!current()) return;
  const parsed = parseDetail(output);
  let list: PortInfo[] | null = null;
  try {
    const answer = await invoke<PortInfo[]>('get_ports', { serverId });
    if (Array.isArray(answer)) list = answer;
  } catch {
    // The previous list stays.
  }
  // As in the fast refresh: one repaint for both answers.
  update((previous) => ({
    detail: { ...parsed, webRequests: parsed.webRequests ?? previous.detail.webRequests },
    ports: list ?? previous.ports,
  }));
}

/**
 * Give each server its own instance (key the component by server id): the
 * counter reading and histories of one server say nothing about another.
 */
export function useMonitoring(serverId: string | null, connected: boolean): Monitoring {
  const fast = usePageData(serverId, connected, loadFast, { initial: initialFast, intervalMs: FAST_INTERVAL_MS, whenDisconnected: keep });
  const slow = usePageData(serverId, connected, loadSlow, { initial: initialSlow, intervalMs: SLOW_INTERVAL_MS, whenDisconnected: keep });
  const actions = useAction<number | null>(serverId, connected);
  const { start } = actions;

  const kill = useCallback(
    async ({ pid, command }: ProcessInfo) => {
      // Held from the question on, so a second click cannot open a second dialog.
      start('kill', null, async ({ serverId: id, setLabel }) => {
        if (!(await confirm(killQuestion(pid, command)))) return;
        setLabel(pid);
        try {
          await invoke('kill_process', { serverId: id, pid, signal: TERMINATE_SIGNAL });
        } catch {
          // Not reported: the next fast refresh shows whether the process is gone.
        }
      });
    },
    [start],
  );

  const { sample, histories, processes } = fast.data;
  const { detail, ports } = slow.data;
  return { sample, histories, processes, ports, detail, killingPid: actions.runningLabel('kill') ?? null, kill };
}
