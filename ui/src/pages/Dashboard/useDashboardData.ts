// The Dashboard's live data: a refresh on opening, on every change of the
// active server or its connection, on the refresh button and every 5 s.
// Answers are applied only while the page is shown and their server is still
// the active, connected one, so a late answer never lands on another server.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { invoke } from '../../bridge/transport';
import { fetchServerStatus } from '../../lib/serverStatus';
import { errorText, isActiveAndConnected, run } from '../../shell/pageContract';
import { useStore } from '../../store/appStore';
import type { ServerStatus } from '../../store/types';
import { NO_ACTIVITY, parseActivity, type ActivityCounters } from './activity';
import { ACTIVITY_COMMAND } from './commands';
import type { DiskInfo, ServiceInfo } from '../../lib/records';
import { createRefreshGate } from './refreshGate';

export const REFRESH_INTERVAL_MS = 5000;

/** What the page read, and for which server: nothing of one server is ever shown for another. */
export interface DashboardData {
  serverId: string | null;
  services: ServiceInfo[];
  disks: DiskInfo[];
  activity: ActivityCounters;
  error: string | null;
}

function emptyData(serverId: string | null): DashboardData {
  return { serverId, services: [], disks: [], activity: NO_ACTIVITY, error: null };
}

export interface DashboardLive {
  data: DashboardData;
  loading: boolean;
  refresh(): void;
}

export function useDashboardData(serverId: string | null, connected: boolean): DashboardLive {
  const [data, setData] = useState<DashboardData>(() => emptyData(serverId));
  const [loading, setLoading] = useState(false);
  const shown = useRef(true);

  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);

  const gate = useMemo(() => {
    const current = (id: string) => shown.current && isActiveAndConnected(id);
    const patch = (id: string, changes: Partial<DashboardData>) =>
      setData((previous) => ({ ...(previous.serverId === id ? previous : emptyData(id)), ...changes }));

    return createRefreshGate(async (id) => {
      if (!current(id)) return;
      patch(id, { error: null });
      let answers: [ServerStatus, ServiceInfo[], DiskInfo[]];
      try {
        answers = await Promise.all([
          fetchServerStatus(id),
          invoke<ServiceInfo[]>('get_services', { serverId: id }),
          invoke<DiskInfo[]>('get_disks', { serverId: id }),
        ]);
      } catch (error) {
        if (current(id)) patch(id, { error: errorText(error) || '오류' });
        return;
      }
      if (!current(id)) return;
      const [status, services, disks] = answers;
      let activity: ActivityCounters | null = null;
      try {
        activity = parseActivity(await run(id, ACTIVITY_COMMAND));
      } catch {
        // The counters keep their last values; the header shows no error for them.
      }
      if (!current(id)) return;
      // Everything of one refresh lands together: one repaint of the window, not two.
      useStore.getState().updateStatus(id, status);
      patch(id, { services: services ?? [], disks: disks ?? [], ...(activity ? { activity } : {}) });
    });
  }, []);

  useEffect(() => {
    if (!serverId || !connected) {
      // Lists go, counters and the stored status stay.
      setData((previous) => ({ ...previous, services: [], disks: [] }));
      setLoading(false);
      return;
    }
    setData((previous) => (previous.serverId === serverId ? previous : emptyData(serverId)));
    let running = true;
    setLoading(true);
    void gate.now(serverId).finally(() => {
      if (running) setLoading(false);
    });
    const timer = window.setInterval(() => void gate.tick(serverId), REFRESH_INTERVAL_MS);
    return () => {
      running = false;
      window.clearInterval(timer);
    };
  }, [serverId, connected, gate]);

  const refresh = useCallback(() => {
    if (!serverId || !connected) return;
    setLoading(true);
    void gate.now(serverId).finally(() => {
      if (shown.current && useStore.getState().activeServerId === serverId) setLoading(false);
    });
  }, [serverId, connected, gate]);

  const visible = data.serverId === serverId ? data : emptyData(serverId);
  return { data: visible, loading, refresh };
}
