// The Dashboard's live data: a refresh on opening, on every change of the
// active server or its connection, on the refresh button and every 5 s.
import { invoke, run, updateStatus, usePageData, type LoadContext, type PageData } from '../../shell/pageContract';
import { fetchServerStatus } from '../../lib/runners/serverStatus';
import type { DiskInfo, ServiceInfo } from '../../lib/pure/records';
import { NO_ACTIVITY, parseActivity, type ActivityCounters } from './activity';
import { ACTIVITY_COMMAND } from './commands';

export const REFRESH_INTERVAL_MS = 5000;

export interface DashboardData {
  services: ServiceInfo[];
  disks: DiskInfo[];
  activity: ActivityCounters;
}

const initial = (): DashboardData => ({ services: [], disks: [], activity: NO_ACTIVITY });

async function load({ serverId, current, update }: LoadContext<DashboardData>): Promise<void> {
  const [status, services, disks] = await Promise.all([
    fetchServerStatus(serverId),
    invoke<ServiceInfo[]>('get_services', { serverId }),
    invoke<DiskInfo[]>('get_disks', { serverId }),
  ]);
  let activity: ActivityCounters | null = null;
  try {
    activity = parseActivity(await run(serverId, ACTIVITY_COMMAND));
  } catch {
    // The counters keep their last values; the header shows no error for them.
  }
  if (!current()) return;
  // Everything of one refresh lands together: one repaint of the window, not two.
  updateStatus(serverId, status);
  update((previous) => ({ services: services ?? [], disks: disks ?? [], activity: activity ?? previous.activity }));
}

export function useDashboardData(serverId: string | null, connected: boolean): PageData<DashboardData> {
  return usePageData(serverId, connected, load, {
    initial,
    intervalMs: REFRESH_INTERVAL_MS,
    // Lists go, counters and the stored status stay.
    whenDisconnected: (previous) => ({ ...previous, services: [], disks: [] }),
  });
}
