// One small time-series chart: title and current value above, an area or
// line drawing of the history below, and the hovered point's value. The
// uPlot instance is made once and fed new data with setData on every sample.
import { useEffect, useMemo, useRef, useState } from 'react';
import uPlot from 'uplot';
import 'uplot/dist/uPlot.min.css';
import { hoverValue } from './figures';
import type { ChartPoint } from './samples';

export interface ChartSeries {
  color: string;
  /** Area under the line (true) or the line alone. */
  filled: boolean;
  /** Shown before the hovered value when a chart has more than one series. */
  mark?: string;
}

interface ChartCardProps {
  title: string;
  current: string;
  unit: string;
  points: ChartPoint[];
  series: ChartSeries[];
  range: (values: number[]) => [number, number];
  /**
   * A past range's start and end (unix seconds): points stand at their times,
   * so a gap takes the width it lasted. Without it (the live view) points
   * stand side by side.
   */
  span?: [number, number];
}

const PLOT_HEIGHT = 64;

function alignedData(points: ChartPoint[], seriesCount: number, timed: boolean): uPlot.AlignedData {
  const xs = points.map((point, index) => (timed ? (point.t ?? 0) : index));
  const ys = Array.from({ length: seriesCount }, (_, s) =>
    points.map((point) => (point.values[s] === null ? null : (point.values[s] ?? 0))),
  );
  return [xs, ...ys];
}

/** The runs of points without values: the stretches a past range has no sample for. */
function gapCount(points: ChartPoint[]): number {
  let gaps = 0;
  points.forEach((point, index) => {
    const empty = point.values.every((value) => value === null);
    const before = index > 0 && points[index - 1].values.every((value) => value === null);
    if (empty && !before) gaps++;
  });
  return gaps;
}

function fadingFill(color: string): uPlot.Series.Fill {
  return (u) => {
    const gradient = u.ctx.createLinearGradient(0, u.bbox.top, 0, u.bbox.top + u.bbox.height);
    gradient.addColorStop(0, `${color}55`);
    gradient.addColorStop(1, `${color}05`);
    return gradient;
  };
}

function chartOptions(
  width: number,
  series: ChartSeries[],
  range: (values: number[]) => [number, number],
  span: () => [number, number] | undefined,
  onHover: (u: uPlot) => void,
): uPlot.Options {
  return {
    width,
    height: PLOT_HEIGHT,
    // Room at the bottom for the stroke of an all-zero line.
    padding: [4, 0, 2, 0],
    legend: { show: false },
    axes: [{ show: false }, { show: false }],
    scales: {
      x: { time: false, range: (_u, _min, max) => span() ?? [0, Math.max(1, max ?? 0)] },
      y: { range: (u) => range((u.data.slice(1) as number[][]).flat()) },
    },
    cursor: { x: true, y: false, points: { show: false }, drag: { x: false, y: false } },
    series: [
      {},
      ...series.map((entry) => ({
        stroke: entry.color,
        width: 1.5,
        fill: entry.filled ? fadingFill(entry.color) : undefined,
        points: { show: false },
        spanGaps: false,
      })),
    ],
    hooks: { setCursor: [onHover] },
  };
}

export default function ChartCard({ title, current, unit, points, series, range, span }: ChartCardProps) {
  const holder = useRef<HTMLDivElement>(null);
  const plot = useRef<uPlot | null>(null);
  const spanRef = useRef(span);
  const [hover, setHover] = useState<{ index: number; left: number; width: number } | null>(null);
  const timed = span !== undefined;
  const data = useMemo(() => alignedData(points, series.length, timed), [points, series.length, timed]);

  // Made once; the series and range of a chart never change while it is shown.
  useEffect(() => {
    const element = holder.current;
    if (!element) return;
    const onHover = (u: uPlot) => {
      const index = u.cursor.idx;
      const left = u.cursor.left ?? -1;
      setHover(index === null || index === undefined || left < 0 ? null : { index, left, width: element.clientWidth });
    };
    const chart = new uPlot(
      chartOptions(element.clientWidth, series, range, () => spanRef.current, onHover),
      data,
      element,
    );
    plot.current = chart;
    const resize = new ResizeObserver(() => {
      if (element.clientWidth > 0) chart.setSize({ width: element.clientWidth, height: PLOT_HEIGHT });
    });
    resize.observe(element);
    return () => {
      resize.disconnect();
      chart.destroy();
      plot.current = null;
    };
    // Made once: later data arrives through setData below.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    spanRef.current = span;
    plot.current?.setData(data);
  }, [data, span]);

  const hovered = hover !== null ? points[hover.index] : undefined;
  const gaps = useMemo(() => gapCount(points), [points]);
  const holderWidth = hover?.width ?? 0;

  return (
    <div className="card mon-chart" data-testid="mon-chart" data-gaps={gaps}>
      <div className="mon-chart-head">
        <span className="mon-chart-title">{title}</span>
        <span className="mon-chart-current mono" style={{ color: series[0].color }}>
          {current}
        </span>
      </div>
      <div className="mon-chart-plot" ref={holder}>
        {hovered && hover && (
          <div
            className="mon-chart-tip"
            style={{ left: Math.min(Math.max(hover.left, 0), Math.max(0, holderWidth - 4)) }}
            data-flip={hover.left > holderWidth / 2 ? 'left' : 'right'}
          >
            <div className="mon-chart-tip-title">
              {title} <span className="mon-chart-tip-time">{hovered.time}</span>
            </div>
            {series.map((entry, index) => (
              <div key={index} className="mon-chart-tip-value mono" style={{ color: entry.color }}>
                {entry.mark ? `${entry.mark} ` : ''}
                {hoverValue(hovered.values[index], unit)}
              </div>
            ))}
          </div>
        )}
      </div>
    </div>
  );
}
