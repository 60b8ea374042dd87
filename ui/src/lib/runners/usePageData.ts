// A page's data for the active server: loaded when the page is shown and
// again whenever the active server or its connected state changes, on the
// refresh button, and on a timer when the page polls. One load per server at
// a time: a tick that finds one running is dropped, a refresh asked for by
// the operator joins it. Answers reach the page only while it is shown and
// their server is still the active, connected one.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { isActiveAndConnected } from './activeServer';
import { createRefreshGate } from '../pure/refreshGate';
import { errorText } from '../pure/outcome';
import { useShown } from './useShown';

export interface LoadContext<T> {
  /** The server this load runs for: every command of the load goes to it. */
  serverId: string;
  /** False once the page was left or the server is no longer the active, connected one. */
  current(): boolean;
  /** Applies part of the answer now (dropped when no longer current). */
  update(change: (previous: T) => T): void;
}

export interface PageDataOptions<T> {
  /** The data before anything was read (also for each new server). */
  initial: () => T;
  /** Poll every this many milliseconds while the page is shown and connected. */
  intervalMs?: number;
  /** What stays of the data while the server is not connected; the default drops it all. */
  whenDisconnected?: (previous: T) => T;
}

export interface PageData<T> {
  /** Data of the active server only: nothing of one server is ever shown for another. */
  data: T;
  /** A load asked for by opening, a server change or the refresh button is running. */
  loading: boolean;
  /** The last load's failure, null once a load succeeds. */
  error: string | null;
  /** A load for this server has ended (answered or failed): before that, empty data means "not read yet". */
  loaded: boolean;
  refresh(): void;
  /** After a change: a load that starts once any running one ended, so it reads the server as changed. */
  reload(): void;
}

interface Held<T> {
  serverId: string | null;
  data: T;
  error: string | null;
  loaded: boolean;
}

/**
 * `load` reads the server and either returns the new data or applies it in
 * parts through `update`; a rejection becomes `error` and leaves the data.
 */
export function usePageData<T>(
  serverId: string | null,
  connected: boolean,
  load: (context: LoadContext<T>) => Promise<T | void>,
  options: PageDataOptions<T>,
): PageData<T> {
  const [empty] = useState(options.initial);
  const [held, setHeld] = useState<Held<T>>(() => ({ serverId, data: empty, error: null, loaded: false }));
  const [loading, setLoading] = useState(false);
  const shownRef = useShown();
  // The newest `load` and options, for the gate made once.
  const latest = useRef({ load, options });
  useEffect(() => {
    latest.current = { load, options };
  });

  const gate = useMemo(
    () =>
      createRefreshGate(async (id) => {
        const current = () => shownRef.current && isActiveAndConnected(id);
        if (!current()) return;
        const fresh = (): Held<T> => ({ serverId: id, data: latest.current.options.initial(), error: null, loaded: false });
        const update = (change: (previous: T) => T) => {
          if (!current()) return;
          setHeld((previous) => {
            const base = previous.serverId === id ? previous : fresh();
            return { ...base, data: change(base.data) };
          });
        };
        setHeld((previous) => (previous.serverId === id ? { ...previous, error: null } : fresh()));
        try {
          const answer = await latest.current.load({ serverId: id, current, update });
          if (answer !== undefined) update(() => answer as T);
          if (current()) setHeld((previous) => (previous.serverId === id ? { ...previous, loaded: true } : previous));
        } catch (error) {
          if (!current()) return;
          setHeld((previous) => ({ ...(previous.serverId === id ? previous : fresh()), error: errorText(error) || '오류', loaded: true }));
        }
      }),
    [shownRef],
  );

  useEffect(() => {
    if (!serverId || !connected) {
      const keep = latest.current.options.whenDisconnected;
      setHeld((previous) => ({ ...previous, data: keep ? keep(previous.data) : latest.current.options.initial() }));
      setLoading(false);
      return;
    }
    setHeld((previous) =>
      previous.serverId === serverId ? previous : { serverId, data: latest.current.options.initial(), error: null, loaded: false },
    );
    let running = true;
    setLoading(true);
    void gate.now(serverId).finally(() => {
      if (running) setLoading(false);
    });
    const intervalMs = latest.current.options.intervalMs;
    const timer = intervalMs ? window.setInterval(() => void gate.tick(serverId), intervalMs) : undefined;
    return () => {
      running = false;
      if (timer !== undefined) window.clearInterval(timer);
    };
  }, [serverId, connected, gate]);

  const ask = useCallback(
    (read: (id: string) => Promise<void>) => {
      if (!serverId || !connected) return;
      setLoading(true);
      void read(serverId).finally(() => {
        if (shownRef.current && isActiveAndConnected(serverId)) setLoading(false);
      });
    },
    [serverId, connected, shownRef],
  );
  const refresh = useCallback(() => ask(gate.now), [ask, gate]);
  const reload = useCallback(() => ask(gate.again), [ask, gate]);

  const mine = held.serverId === serverId;
  return {
    data: mine ? held.data : empty,
    loading,
    error: mine ? held.error : null,
    loaded: mine && held.loaded,
    refresh,
    reload,
  };
}
