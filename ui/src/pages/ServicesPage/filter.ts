// Which services the table shows, and how a state is drawn.
import type { ServiceInfo } from '../../lib/pure/records';

export type StateFilter = 'all' | 'active' | 'inactive' | 'failed';

export const STATE_FILTERS: ReadonlyArray<{ id: StateFilter; label: string }> = [
  { id: 'all', label: '전체' },
  { id: 'active', label: '실행 중' },
  { id: 'inactive', label: '중지' },
  { id: 'failed', label: '오류' },
];

/** Name contains the search text (any case), and the state matches unless the filter is "all". */
export function filterServices(services: readonly ServiceInfo[], search: string, filter: StateFilter): ServiceInfo[] {
  const needle = search.toLowerCase();
  return services.filter((service) => service.name.toLowerCase().includes(needle) && (filter === 'all' || service.status === filter));
}

export type BadgeTone = 'green' | 'red' | 'neutral';

/** Active is running, failed is an error, every other state (activating, exited...) reads as stopped. */
export function stateBadge(status: string): { label: string; tone: BadgeTone } {
  if (status === 'active') return { label: '실행 중', tone: 'green' };
  if (status === 'failed') return { label: '오류', tone: 'red' };
  return { label: '중지', tone: 'neutral' };
}

/** Start when not active, stop when active, restart always. */
export function rowActions(status: string): Array<'start' | 'stop' | 'restart'> {
  return status === 'active' ? ['stop', 'restart'] : ['start', 'restart'];
}
