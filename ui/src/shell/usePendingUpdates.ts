// A server's pending updates as the core last checked them, and a check on
// demand ("refresh" also fetches apt's lists, as root).
import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../bridge/transport';
import type { PendingUpdates } from '../lib/pure/history';

export interface PendingUpdatesState {
  updates: PendingUpdates | null;
  checking: boolean;
  error: string | null;
  check(refresh: boolean): void;
}

export function usePendingUpdates(serverId: string | null, connected: boolean): PendingUpdatesState {
  // Kept with the server they belong to: another server's list is never shown.
  const [known, setKnown] = useState<{ serverId: string | null; updates: PendingUpdates | null; error: string | null }>({
    serverId: null,
    updates: null,
    error: null,
  });
  const [checking, setChecking] = useState(false);

  useEffect(() => {
    if (!serverId) return;
    let current = true;
    invoke<PendingUpdates | null>('pending_updates_get', { serverId })
      .then((answer) => current && setKnown({ serverId, updates: answer, error: null }))
      .catch((failure) => current && setKnown({ serverId, updates: null, error: String(failure) }));
    return () => {
      current = false;
    };
  }, [serverId]);

  const check = useCallback(
    (refresh: boolean) => {
      if (!serverId || !connected) return;
      const pinned = serverId;
      setChecking(true);
      invoke<PendingUpdates>('pending_updates_check', { serverId: pinned, refresh })
        .then((answer) => setKnown({ serverId: pinned, updates: answer, error: answer.error || null }))
        .catch((failure) =>
          setKnown((previous) => ({
            serverId: pinned,
            updates: previous.serverId === pinned ? previous.updates : null,
            error: String(failure),
          })),
        )
        .finally(() => setChecking(false));
    },
    [serverId, connected],
  );

  const mine = known.serverId === serverId;
  return { updates: mine ? known.updates : null, checking, error: mine ? known.error : null, check };
}
