// The Monitoring charts over a past range, from the core's history: CPU,
// memory, load and network, refreshed every minute while the range is shown.
import { useEffect, useState } from 'react';
import { invoke } from '../../shell/pageContract';
import { joinSeries, type HistoryRange, type SeriesAnswer } from '../../lib/pure/history';
import { EMPTY_HISTORIES, type Histories } from './samples';

const REFRESH_MS = 60_000;
const FIGURES = ['cpu', 'memory', 'load', 'net_rx', 'net_tx'] as const;

export interface HistoryCharts {
  histories: Histories;
  /** The range's start and end as last asked (unix seconds). */
  span?: [number, number];
  error: string | null;
  loading: boolean;
}

const EMPTY: HistoryCharts = { histories: EMPTY_HISTORIES, error: null, loading: false };

export function useHistoryCharts(serverId: string | null, range: HistoryRange): HistoryCharts {
  // Kept with the server and range they belong to: another server's past (or
  // the range shown before) is never drawn while the new one loads.
  const key = `${serverId ?? ''} ${range.id}`;
  const [state, setState] = useState<HistoryCharts & { key: string }>({ ...EMPTY, key: '' });

  useEffect(() => {
    if (!serverId || range.seconds === 0) return;
    let current = true;
    const load = async () => {
      setState((previous) => (previous.key === key ? { ...previous, loading: true } : { ...EMPTY, loading: true, key }));
      const to = Math.floor(Date.now() / 1000);
      const from = to - range.seconds;
      try {
        const answers = await Promise.all(
          FIGURES.map((figure) => invoke<SeriesAnswer>('history_query', { serverId, figure, from, to, step: range.step })),
        );
        if (!current) return;
        const withDate = range.seconds > 86400;
        const [cpu, memory, load, rx, tx] = answers;
        setState({
          histories: {
            cpu: joinSeries([cpu], withDate),
            memory: joinSeries([memory], withDate),
            load: joinSeries([load], withDate),
            network: joinSeries([rx, tx], withDate),
          },
          span: [from, to],
          error: null,
          loading: false,
          key,
        });
      } catch (error) {
        if (current) setState({ ...EMPTY, error: String(error), key });
      }
    };
    void load();
    const timer = window.setInterval(() => void load(), REFRESH_MS);
    return () => {
      current = false;
      window.clearInterval(timer);
    };
  }, [serverId, range, key]);

  return state.key === key ? state : EMPTY;
}
