// The log panel: only the lines in view are drawn, so 10,000 lines scroll as
// lightly as fifty. Numbers count the shown lines and cannot be selected.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { visibleRange } from '../../components/VirtualTable';
import { lineTone } from './parse';

const LINE_HEIGHT = 18;
const OVERSCAN = 20;

interface Props {
  lines: readonly string[];
  /** Keep the view at the end whenever the lines change. */
  follow: boolean;
}

export function LogLines({ lines, follow }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 400 });
  const frame = useRef(0);

  const measure = useCallback(() => {
    const element = box.current;
    if (element) setView({ top: element.scrollTop, height: element.clientHeight });
  }, []);

  const onScroll = useCallback(() => {
    if (frame.current) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = 0;
      measure();
    });
  }, [measure]);

  useEffect(() => {
    const element = box.current;
    if (!element) return;
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    observer?.observe(element);
    return () => {
      observer?.disconnect();
      if (frame.current) cancelAnimationFrame(frame.current);
    };
  }, [measure]);

  useLayoutEffect(() => {
    const element = box.current;
    if (follow && element) element.scrollTop = element.scrollHeight;
  }, [lines, follow]);

  const [first, end] = visibleRange(view.top, view.height, LINE_HEIGHT, lines.length, OVERSCAN);
  const digits = String(lines.length).length;
  return (
    <div className="log-lines scroll-thin mono" ref={box} onScroll={onScroll} data-testid="logs-lines" data-count={lines.length}>
      <div className="log-space" style={{ height: lines.length * LINE_HEIGHT }}>
        {lines.slice(first, end).map((line, offset) => {
          const index = first + offset;
          return (
            <div
              key={index}
              className={`log-line log-${lineTone(line)}`}
              style={{ top: index * LINE_HEIGHT, height: LINE_HEIGHT }}
              data-testid="log-line"
            >
              <span className="log-no" style={{ width: `${digits + 1}ch` }} aria-hidden="true">
                {index + 1}
              </span>
              <span className="log-text">{line}</span>
            </div>
          );
        })}
      </div>
    </div>
  );
}
