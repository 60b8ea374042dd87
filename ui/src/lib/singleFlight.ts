// Pollers call a refresh on every tick; a refresh still running for the same
// key makes the tick a no-op, so a slow server never accumulates queued calls.
export function singleFlight<K>(task: (key: K) => Promise<void>): (key: K) => Promise<void> {
  const running = new Set<K>();
  return async (key: K) => {
    if (running.has(key)) return;
    running.add(key);
    try {
      await task(key);
    } finally {
      running.delete(key);
    }
  };
}
