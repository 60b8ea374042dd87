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
  error: string | null;
  loading: boolean;
}

export function useHistoryCharts(serverId: string | null, range: HistoryRange): HistoryCharts {
  const [state, setState] = useState<HistoryCharts>({ histories: EMPTY_HISTORIES, error: null, loading: false });

  useEffect(() => {
    if (!serverId || range.seconds === 0) return;
    let current = true;
    const load = async () => {
      setState((previous) => ({ ...previous, loading: true }));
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
          error: null,
          loading: false,
        });
      } catch (error) {
        if (current) setState({ histories: EMPTY_HISTORIES, error: String(error), loading: false });
      }
    };
    void load();
    const timer = window.setInterval(() => void load(), REFRESH_MS);
    return () => {
      current = false;
      window.clearInterval(timer);
    };
  }, [serverId, range]);

  return state;
}
