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

/** Calls for a key while one is running get that call's answer instead of sending another. */
export function sharedInFlight<K, T>(task: (key: K) => Promise<T>): (key: K) => Promise<T> {
  const running = new Map<K, Promise<T>>();
  return (key: K) => {
    const pending = running.get(key);
    if (pending) return pending;
    const started = task(key).finally(() => running.delete(key));
    running.set(key, started);
    return started;
  };
}
