// The fast refresh's arithmetic: one status snapshot becomes the current
// values and one new point of each chart history.
import type { ServerStatus } from '../../store/types';

export const MAX_POINTS = 60;

/** Counter reading of the previous snapshot; 0 means "none yet". */
export interface CounterReading {
  rx: number;
  tx: number;
}

export interface Sample {
  cpu: number;
  memoryUsed: number;
  memoryTotal: number;
  memoryPercent: number;
  load: [number, number, number];
  rxDelta: number;
  txDelta: number;
}

export interface ChartPoint {
  time: string;
  /** A past range's point: its unix time. */
  t?: number;
  /** null: a gap in a history range (not connected), drawn as a gap. */
  values: (number | null)[];
}

export interface Histories {
  cpu: ChartPoint[];
  memory: ChartPoint[];
  load: ChartPoint[];
  network: ChartPoint[];
}

export const EMPTY_HISTORIES: Histories = { cpu: [], memory: [], load: [], network: [] };

/** Bytes between two snapshots: 0 for the first one and when the counter went backwards (an interface reset). */
export function counterDelta(current: number, previous: number): number {
  if (previous === 0) return 0;
  return Math.max(0, current - previous);
}

function finite(value: number | null | undefined): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** The current values of a snapshot, and the reading the next one is measured against. */
export function sampleOf(status: ServerStatus, previous: CounterReading): { sample: Sample; reading: CounterReading } {
  const memoryTotal = finite(status.memory_total);
  const memoryUsed = finite(status.memory_used);
  const rx = finite(status.net_rx);
  const tx = finite(status.net_tx);
  const load = status.load_avg ?? [];
  return {
    sample: {
      cpu: finite(status.cpu_percent),
      memoryUsed,
      memoryTotal,
      memoryPercent: memoryTotal === 0 ? 0 : (memoryUsed / memoryTotal) * 100,
      load: [finite(load[0]), finite(load[1]), finite(load[2])],
      rxDelta: counterDelta(rx, previous.rx),
      txDelta: counterDelta(tx, previous.tx),
    },
    reading: { rx, tx },
  };
}

/** Local minutes and seconds, "mm:ss". */
export function timeLabel(date: Date): string {
  const two = (n: number) => String(n).padStart(2, '0');
  return `${two(date.getMinutes())}:${two(date.getSeconds())}`;
}

function appendPoint(history: ChartPoint[], point: ChartPoint): ChartPoint[] {
  const next = history.length >= MAX_POINTS ? history.slice(history.length - MAX_POINTS + 1) : history.slice();
  next.push(point);
  return next;
}

/** Each history with the sample's point appended, holding its last 60 points. */
export function appendSample(histories: Histories, sample: Sample, time: string): Histories {
  return {
    cpu: appendPoint(histories.cpu, { time, values: [sample.cpu] }),
    memory: appendPoint(histories.memory, { time, values: [sample.memoryPercent] }),
    load: appendPoint(histories.load, { time, values: [sample.load[0]] }),
    network: appendPoint(histories.network, { time, values: [sample.rxDelta, sample.txDelta] }),
  };
}

/** The CPU and memory charts span 0 to 1.3 × the larger of 5 and their highest point. */
export function percentRange(values: number[]): [number, number] {
  return [0, 1.3 * Math.max(5, ...values)];
}

/** Load and network: 0 to a little above the highest point, never a flat zero span. */
export function autoRange(values: number[]): [number, number] {
  const highest = Math.max(0, ...values);
  return [0, highest > 0 ? highest * 1.2 : 1];
}
