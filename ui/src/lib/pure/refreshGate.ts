// One refresh per server at a time. Timer ticks that find a refresh running
// are dropped, so a slow server never piles up status calls; a refresh asked
// for by the operator joins the running one and ends with it. After a change,
// a running refresh may have read the server before the change: `again` waits
// for it and then reads once more (one such read however often it is asked).
export interface RefreshGate {
  /** A timer tick: nothing happens while a refresh of the server runs. */
  tick(serverId: string): Promise<void>;
  /** Opening or the refresh button: the running refresh, or a new one. */
  now(serverId: string): Promise<void>;
  /** After a change: a refresh that starts from now on. */
  again(serverId: string): Promise<void>;
}

export function createRefreshGate(refresh: (serverId: string) => Promise<void>): RefreshGate {
  const running = new Map<string, Promise<void>>();
  const queued = new Map<string, Promise<void>>();
  const begin = (serverId: string): Promise<void> => {
    const flight = refresh(serverId).finally(() => {
      if (running.get(serverId) === flight) running.delete(serverId);
    });
    running.set(serverId, flight);
    return flight;
  };
  return {
    tick: (serverId) => (running.has(serverId) || queued.has(serverId) ? Promise.resolve() : begin(serverId)),
    now: (serverId) => queued.get(serverId) ?? running.get(serverId) ?? begin(serverId),
    again: (serverId) => {
      const waiting = queued.get(serverId);
      if (waiting) return waiting;
      const before = running.get(serverId);
      if (!before) return begin(serverId);
      const next = before
        .catch(() => undefined)
        .then(() => {
          queued.delete(serverId);
          return begin(serverId);
        });
      queued.set(serverId, next);
      return next;
    },
  };
}
