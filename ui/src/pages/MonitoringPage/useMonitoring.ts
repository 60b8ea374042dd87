// The page's two pollers and the kill action. A fast refresh (status and
// processes) runs every 3 s, a slow one (detail command and ports) at start
// and on every fifth tick. A refresh still running for the server makes the
// tick skip it, and nothing answered after the page was left or the server
// changed reaches the page.
import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke } from '../../bridge/transport';
import { fetchServerStatus } from '../../lib/serverStatus';
import type { ServerStatus } from '../../store/types';
import { confirm, run, singleFlight } from '../../shell/pageContract';
import { useStore } from '../../store/appStore';
import { DETAIL_COMMAND } from './detailCommand';
import { parseDetail } from './detailParsers';
import { killQuestion } from './processes';
import { appendSample, EMPTY_HISTORIES, sampleOf, timeLabel, type CounterReading, type Histories, type Sample } from './samples';
import type { PortInfo, ProcessInfo } from '../../lib/records';
import type { DetailData } from './types';

export const FAST_INTERVAL_MS = 3000;
export const SLOW_EVERY_TICKS = 5;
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

/** One start of the pollers; answers are dropped once it is over. */
interface Session {
  alive: boolean;
}

export interface Monitoring {
  sample: Sample;
  histories: Histories;
  processes: ProcessInfo[];
  ports: PortInfo[];
  detail: DetailView;
  killingPid: number | null;
  kill: (process: ProcessInfo) => Promise<void>;
}

/**
 * Give each server its own instance (key the component by server id): the
 * counter reading and histories of one server say nothing about another.
 */
export function useMonitoring(serverId: string | null, connected: boolean): Monitoring {
  const [sample, setSample] = useState<Sample>(EMPTY_SAMPLE);
  const [histories, setHistories] = useState<Histories>(EMPTY_HISTORIES);
  const [processes, setProcesses] = useState<ProcessInfo[]>([]);
  const [ports, setPorts] = useState<PortInfo[]>([]);
  const [detail, setDetail] = useState<DetailView>(EMPTY_DETAIL);
  const [killingPid, setKillingPid] = useState<number | null>(null);

  const reading = useRef<CounterReading>({ rx: 0, tx: 0 });
  const ticks = useRef(0);
  const session = useRef<Session>({ alive: false });
  const mounted = useRef(true);
  const killBusy = useRef(false);

  const pollers = useRef<{ fast: (id: string) => Promise<void>; slow: (id: string) => Promise<void> } | null>(null);
  pollers.current ??= {
    fast: singleFlight(async (id: string) => {
      const current = session.current;
      let status: ServerStatus | null = null;
      try {
        status = (await fetchServerStatus(id)) ?? null;
      } catch {
        // A failed snapshot changes nothing; the next tick tries again.
      }
      if (!current.alive) return;
      let list: ProcessInfo[] | null = null;
      try {
        const answer = await invoke<ProcessInfo[]>('get_processes', { serverId: id });
        if (Array.isArray(answer)) list = answer;
      } catch {
        // The previous list stays.
      }
      if (!current.alive) return;
      // Both answers land together: one repaint of the window per refresh, not two.
      if (status) {
        useStore.getState().updateStatus(id, status);
        const next = sampleOf(status, reading.current);
        reading.current = next.reading;
        const time = timeLabel(new Date());
        setSample(next.sample);
        setHistories((previous) => appendSample(previous, next.sample, time));
      }
      if (list) setProcesses(list);
    }),
    slow: singleFlight(async (id: string) => {
      const current = session.current;
      let output: string;
      try {
        output = await run(id, DETAIL_COMMAND);
      } catch {
        return;
      }
      if (!current.alive) return;
      const parsed = parseDetail(output);
      let list: PortInfo[] | null = null;
      try {
        const answer = await invoke<PortInfo[]>('get_ports', { serverId: id });
        if (Array.isArray(answer)) list = answer;
      } catch {
        // The previous list stays.
      }
      if (!current.alive) return;
      // As in the fast refresh: one repaint for both answers.
      setDetail((previous) => ({ ...parsed, webRequests: parsed.webRequests ?? previous.webRequests }));
      if (list) setPorts(list);
    }),
  };

  useEffect(() => {
    if (!serverId || !connected) return;
    const current: Session = { alive: true };
    session.current = current;
    const { fast, slow } = pollers.current!;
    void fast(serverId);
    void slow(serverId);
    const timer = window.setInterval(() => {
      void fast(serverId);
      ticks.current += 1;
      if (ticks.current % SLOW_EVERY_TICKS === 0) void slow(serverId);
    }, FAST_INTERVAL_MS);
    return () => {
      current.alive = false;
      window.clearInterval(timer);
    };
  }, [serverId, connected]);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const kill = useCallback(
    async ({ pid, command }: ProcessInfo) => {
      if (!serverId || killBusy.current) return;
      // Held from the question on, so a second click cannot open a second dialog.
      killBusy.current = true;
      try {
        if (!(await confirm(killQuestion(pid, command)))) return;
        if (mounted.current) setKillingPid(pid);
        try {
          await invoke('kill_process', { serverId, pid, signal: TERMINATE_SIGNAL });
        } catch {
          // Not reported: the next fast refresh shows whether the process is gone.
        }
      } finally {
        killBusy.current = false;
        if (mounted.current) setKillingPid(null);
      }
    },
    [serverId],
  );

  return { sample, histories, processes, ports, detail, killingPid, kill };
}
