// The Services page's data and actions. Every answer is applied only while the
// page is shown and its server is still the active, connected one.
import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke } from '../../bridge/transport';
import { errorText, isActiveAndConnected, run } from '../../shell/pageContract';
import { serviceActionCommand, serviceStateCommand, type ServiceAction } from './commands';
import type { ServiceInfo } from '../../lib/records';
import {
  BRIDGE_FAILURE_NOTICE_MS,
  NOTICE_MS,
  RELOAD_DELAY_MS,
  actionNotice,
  bridgeFailureNotice,
  needsStateCheck,
  type ServiceNotice,
} from './notice';

/** The key of a running action in `busy`: the same name on two servers is two services. */
export function busyKey(serverId: string, name: string): string {
  return `${serverId}\u0000${name}`;
}

export interface ServicesState {
  services: ServiceInfo[];
  loading: boolean;
  notice: ServiceNotice | null;
  /** The action still running, by `busyKey`. */
  busy: ReadonlyMap<string, ServiceAction>;
  reload(): void;
  act(action: ServiceAction, name: string): void;
}

export function useServices(serverId: string | null, connected: boolean): ServicesState {
  // The list remembers its server, so one server's services never show under another.
  const [list, setList] = useState<{ serverId: string | null; services: ServiceInfo[] }>({ serverId: null, services: [] });
  const [loading, setLoading] = useState(false);
  const [notice, setNotice] = useState<ServiceNotice | null>(null);
  const [busy, setBusy] = useState<ReadonlyMap<string, ServiceAction>>(new Map());
  const shown = useRef(true);
  const timers = useRef(new Set<number>());

  useEffect(() => {
    shown.current = true;
    const pending = timers.current;
    return () => {
      shown.current = false;
      pending.forEach((timer) => window.clearTimeout(timer));
      pending.clear();
    };
  }, []);

  const current = useCallback((id: string) => shown.current && isActiveAndConnected(id), []);

  const later = useCallback((delay: number, task: () => void) => {
    const timer = window.setTimeout(() => {
      timers.current.delete(timer);
      task();
    }, delay);
    timers.current.add(timer);
  }, []);

  const load = useCallback(
    async (id: string) => {
      if (!current(id)) return;
      setLoading(true);
      try {
        const services = await invoke<ServiceInfo[]>('get_services', { serverId: id });
        if (current(id)) setList({ serverId: id, services: services ?? [] });
      } catch {
        // A failed load keeps the list on screen.
      } finally {
        if (current(id)) setLoading(false);
      }
    },
    [current],
  );

  useEffect(() => {
    setNotice(null);
    setLoading(false);
    if (serverId && connected) void load(serverId);
  }, [serverId, connected, load]);

  const show = useCallback(
    (next: ServiceNotice, duration: number) => {
      setNotice(next);
      // Only this notice goes: a newer one keeps its own time.
      later(duration, () => setNotice((shownNotice) => (shownNotice === next ? null : shownNotice)));
    },
    [later],
  );

  const act = useCallback(
    (action: ServiceAction, name: string) => {
      const id = serverId;
      if (!id || !connected) return;
      setNotice(null);
      const key = busyKey(id, name);
      setBusy((running) => new Map(running).set(key, action));
      const done = () =>
        setBusy((running) => {
          const next = new Map(running);
          next.delete(key);
          return next;
        });

      void (async () => {
        try {
          const output = await run(id, serviceActionCommand(action, name), true);
          const stateOutput = needsStateCheck(action, output) ? await run(id, serviceStateCommand(name), true) : '';
          if (!current(id)) return;
          show(actionNotice(action, name, output, stateOutput), NOTICE_MS);
          later(RELOAD_DELAY_MS, () => void load(id));
        } catch (error) {
          if (current(id)) show(bridgeFailureNotice(action, name, errorText(error)), BRIDGE_FAILURE_NOTICE_MS);
        } finally {
          if (shown.current) done();
        }
      })();
    },
    [serverId, connected, current, show, later, load],
  );

  const reload = useCallback(() => {
    if (serverId && connected) void load(serverId);
  }, [serverId, connected, load]);

  const services = list.serverId === serverId ? list.services : [];
  return { services, loading, notice, busy, reload, act };
}
