// A page's actions. The server is taken once, when the action starts, and
// every command of the action goes to it, whatever the operator selects
// meanwhile. An action is keyed (one key per row, or one for the whole page):
// a key that is running cannot start again. When the action's server
// disconnects, the action is dropped: it no longer shows as running and its
// `connected()` turns false, so a multi-step run stops before its next step.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { isActiveAndConnected, isConnected, useConnectedServers } from './activeServer';
import { useShown } from './useShown';

export interface ActionContext<L> {
  /** The server pinned for the whole action. */
  serverId: string;
  /** The page is shownRef and the pinned server still connected: go on with the next command. */
  connected(): boolean;
  /** The page is shownRef and the pinned server is still the active one: show the outcome. */
  current(): boolean;
  /** Changes what the running action shows (e.g. after its confirmation). */
  setLabel(label: L): void;
}

interface Running<L> {
  serverId: string;
  label: L;
  token: object;
}

export interface Actions<L> {
  /** Some action of the active server is running. */
  busy: boolean;
  /** The label of the action running under `key` for the active server, undefined when none. */
  runningLabel(key?: string): L | undefined;
  /** Every action running for the active server: its key and label, in start order. */
  runningLabels: ReadonlyArray<readonly [string, L]>;
  /** Starts `task` unless `key` is already running; false when it did not start. */
  start(key: string, label: L, task: (context: ActionContext<L>) => Promise<void>): boolean;
}

function fullKey(serverId: string, key: string): string {
  return `${serverId}\u0000${key}`;
}

export function useAction<L = true>(serverId: string | null, connected: boolean): Actions<L> {
  const [running, setRunning] = useState<ReadonlyMap<string, Running<L>>>(new Map());
  // The same map, readable at once: two clicks in one frame must not both start.
  const table = useRef(new Map<string, Running<L>>());
  const shownRef = useShown();
  const connectedServers = useConnectedServers();

  const publish = useCallback(() => {
    if (shownRef.current) setRunning(new Map(table.current));
  }, [shownRef]);

  // A disconnected server's actions are dropped.
  useEffect(() => {
    let dropped = false;
    for (const [key, entry] of table.current) {
      if (!connectedServers.has(entry.serverId)) {
        table.current.delete(key);
        dropped = true;
      }
    }
    if (dropped) publish();
  }, [connectedServers, publish]);

  const start = useCallback(
    (key: string, label: L, task: (context: ActionContext<L>) => Promise<void>): boolean => {
      const id = serverId;
      if (!id || !connected) return false;
      const slot = fullKey(id, key);
      if (table.current.has(slot)) return false;
      const entry: Running<L> = { serverId: id, label, token: {} };
      table.current.set(slot, entry);
      publish();
      const mine = () => table.current.get(slot)?.token === entry.token;
      const context: ActionContext<L> = {
        serverId: id,
        connected: () => shownRef.current && mine() && isConnected(id),
        current: () => shownRef.current && mine() && isActiveAndConnected(id),
        setLabel: (next) => {
          if (!mine()) return;
          table.current.set(slot, { ...entry, label: next });
          publish();
        },
      };
      void task(context)
        .catch((error: unknown) => console.error('action failed', error))
        .finally(() => {
          if (!mine()) return;
          table.current.delete(slot);
          publish();
        });
      return true;
    },
    [serverId, connected, shownRef, publish],
  );

  const runningLabel = useCallback((key = '') => (serverId ? running.get(fullKey(serverId, key))?.label : undefined), [running, serverId]);

  const runningLabels = useMemo(() => {
    const prefix = serverId === null ? null : fullKey(serverId, '');
    return prefix === null
      ? []
      : [...running].filter(([slot]) => slot.startsWith(prefix)).map(([slot, entry]) => [slot.slice(prefix.length), entry.label] as const);
  }, [running, serverId]);
  const busy = runningLabels.length > 0;
  return { busy, runningLabel, runningLabels, start };
}
