// The core's history of a server's figures: the chart ranges, and the series
// answers of history_query turned into chart points. A point whose values are
// null is a gap (the server was not connected or did not answer), never a zero.

export interface HistoryRange {
  id: 'live' | '1h' | '24h' | '7d' | '30d';
  label: string;
  /** Seconds back from now; 0 for the live view of the page's own polls. */
  seconds: number;
  /** Seconds per point; 0 for every raw sample. */
  step: number;
}

export const HISTORY_RANGES: readonly HistoryRange[] = [
  { id: 'live', label: '실시간', seconds: 0, step: 0 },
  { id: '1h', label: '1시간', seconds: 3600, step: 0 },
  { id: '24h', label: '24시간', seconds: 86400, step: 300 },
  { id: '7d', label: '7일', seconds: 7 * 86400, step: 1800 },
  { id: '30d', label: '30일', seconds: 30 * 86400, step: 7200 },
];

/** [unix seconds, low, mean, high]; nulls for a gap. */
export type SeriesPoint = [number, number | null, number | null, number | null];

export interface SeriesAnswer {
  step: number;
  points: SeriesPoint[];
}

export interface HistoryPoint {
  t: number;
  time: string;
  values: (number | null)[];
}

/** The time of a point as the charts label it: date and minute for long ranges, the minute otherwise. */
export function pointTime(t: number, withDate: boolean): string {
  const date = new Date(t * 1000);
  const two = (n: number) => String(n).padStart(2, '0');
  const clock = `${two(date.getHours())}:${two(date.getMinutes())}`;
  return withDate ? `${two(date.getMonth() + 1)}-${two(date.getDate())} ${clock}` : clock;
}

/**
 * Joins series on their times (the means): one point per time any series has,
 * null where a series has none. Raw series of different figures share their
 * sample times; stepped ones share their steps.
 */
export function joinSeries(series: SeriesAnswer[], withDate: boolean): HistoryPoint[] {
  const byTime = new Map<number, (number | null)[]>();
  series.forEach((answer, index) => {
    for (const [t, , mean] of answer.points) {
      let values = byTime.get(t);
      if (!values) {
        values = series.map(() => null);
        byTime.set(t, values);
      }
      values[index] = mean;
    }
  });
  return [...byTime.entries()].sort((a, b) => a[0] - b[0]).map(([t, values]) => ({ t, time: pointTime(t, withDate), values }));
}

/** The mean values of a series, for a spark line; null for gaps. */
export function sparkValues(answer: SeriesAnswer | undefined): (number | null)[] {
  return answer ? answer.points.map((point) => point[2]) : [];
}

/** The alert kinds as the list and the notices name them. */
export const ALERT_KIND_LABELS: Readonly<Record<string, string>> = {
  cpu: 'CPU 사용률',
  memory: '메모리 사용률',
  disk: '디스크 사용률',
  load: '코어당 부하',
  unreachable: '서버 연결 불가',
  unit_failed: '실패한 유닛',
  security_updates: '보안 업데이트 대기',
};

export interface AlertRecord {
  id: number;
  ruleId: number;
  serverId: string;
  kind: string;
  subject: string;
  value: number;
  threshold: number;
  started: number;
  cleared: number | null;
  acknowledged: number | null;
  muted: boolean;
}

export interface AlertRule {
  id: number;
  serverId: string | null;
  kind: string;
  subject: string;
  threshold: number;
  duration: number;
  enabled: boolean;
  mutedUntil: number;
}

export interface PendingUpdates {
  checked: number;
  error: string;
  total: number;
  security: number;
  packages: { package: string; version: string; installed: string; origin: string; security: boolean; firstSeen: number }[];
}

/** "업데이트 {n}개 · 보안 {m}개" */
export function pendingUpdatesText(updates: Pick<PendingUpdates, 'total' | 'security'>): string {
  return `업데이트 ${updates.total}개 · 보안 ${updates.security}개`;
}
