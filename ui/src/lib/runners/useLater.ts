// Work a page does a moment from now (a message that goes, a reload after a
// change): every timer still pending is cleared when the page goes.
import { useCallback, useEffect, useRef } from 'react';

export function useLater(): (delay: number, task: () => void) => void {
  const timers = useRef(new Set<number>());
  useEffect(() => {
    const pending = timers.current;
    return () => {
      pending.forEach((timer) => window.clearTimeout(timer));
      pending.clear();
    };
  }, []);
  return useCallback((delay: number, task: () => void) => {
    const timer = window.setTimeout(() => {
      timers.current.delete(timer);
      task();
    }, delay);
    timers.current.add(timer);
  }, []);
}
