// The last 24 hours of each metric card's figure from the core's history,
// asked again every five minutes while the Dashboard is shown.
import { useEffect, useState } from 'react';
import { invoke } from '../../shell/pageContract';
import { sparkValues, type SeriesAnswer } from '../../lib/pure/history';
import type { MetricKind } from './metrics';

const REFRESH_MS = 300_000;
const DAY = 86400;
const STEP = 900;
const FIGURES: Record<MetricKind, string> = { cpu: 'cpu', memory: 'memory', disk: 'disk:/', network: 'net_rx' };

export type SparkLines = Partial<Record<MetricKind, (number | null)[]>>;

export function useSparkLines(serverId: string | null): SparkLines {
  // Kept with the server they belong to: another server's lines are never shown.
  const [lines, setLines] = useState<{ serverId: string | null; lines: SparkLines }>({ serverId: null, lines: {} });
  useEffect(() => {
    if (!serverId) return;
    let current = true;
    const load = async () => {
      const to = Math.floor(Date.now() / 1000);
      const kinds = Object.keys(FIGURES) as MetricKind[];
      const answers = await Promise.all(
        kinds.map((kind) =>
          invoke<SeriesAnswer>('history_query', { serverId, figure: FIGURES[kind], from: to - DAY, to, step: STEP }).catch(() => undefined),
        ),
      );
      if (current) setLines({ serverId, lines: Object.fromEntries(kinds.map((kind, index) => [kind, sparkValues(answers[index])])) });
    };
    void load();
    const timer = window.setInterval(() => void load(), REFRESH_MS);
    return () => {
      current = false;
      window.clearInterval(timer);
    };
  }, [serverId]);
  return lines.serverId === serverId ? lines.lines : {};
}
