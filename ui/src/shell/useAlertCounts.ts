// Per server, the open alerts nobody acknowledged (muted rules left out): the
// sidebar's badges. Asked again on every alert the core raises or clears, on
// every acknowledgement a page makes, and once a minute.
import { useEffect, useState } from 'react';
import { invoke, listen } from '../bridge/transport';

const REFRESH_MS = 60_000;
const CHANGED = 'kovrane-alerts-changed';

/** Pages call this after they acknowledged or muted, so the badges follow at once. */
export function alertsChanged(): void {
  window.dispatchEvent(new Event(CHANGED));
}

export function useAlertCounts(): Record<string, number> {
  const [counts, setCounts] = useState<Record<string, number>>({});
  useEffect(() => {
    let current = true;
    const load = () => {
      invoke<Record<string, number>>('alert_counts', {})
        .then((answer) => current && setCounts(answer))
        // History off: no badges, the Alerts page says why.
        .catch(() => current && setCounts({}));
    };
    load();
    const unlisten = listen('history-alert', load);
    window.addEventListener(CHANGED, load);
    const timer = window.setInterval(load, REFRESH_MS);
    return () => {
      current = false;
      unlisten();
      window.removeEventListener(CHANGED, load);
      window.clearInterval(timer);
    };
  }, []);
  return counts;
}
