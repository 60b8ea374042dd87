// One refresh per server at a time. Timer ticks that find a refresh running
// are dropped, so a slow server never piles up status calls; a refresh asked
// for by the operator joins the running one and ends with it.
import { singleFlight } from './singleFlight';

export interface RefreshGate {
  /** A timer tick: nothing happens while a refresh of the server runs. */
  tick(serverId: string): Promise<void>;
  /** Opening or the refresh button: the running refresh, or a new one. */
  now(serverId: string): Promise<void>;
}

export function createRefreshGate(refresh: (serverId: string) => Promise<void>): RefreshGate {
  const running = new Map<string, Promise<void>>();
  const once = singleFlight(async (serverId: string) => {
    const flight = refresh(serverId);
    running.set(serverId, flight);
    try {
      await flight;
    } finally {
      running.delete(serverId);
    }
  });
  return {
    tick: once,
    now: (serverId) => running.get(serverId) ?? once(serverId),
  };
}
