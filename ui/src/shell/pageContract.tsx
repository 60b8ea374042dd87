// What every page relies on: the active server and its connected state, the
// runner, the quoting rule and the shared formatting helpers.
import { useStore } from '../store/appStore';
import type { ServerRecord } from '../store/types';

export { run, runResult, errorText, type CommandResult } from '../lib/run';
export { shellQuote, escapeSingleQuotes } from '../lib/quote';
export { formatBytes, percentOf, usageColor, newId, parseLeadingInt } from '../lib/format';
export { singleFlight } from '../lib/singleFlight';
export { alert, confirm } from '../bridge/dialogs';
export { PulseDot } from './PulseDot';
export { RefreshButton } from './RefreshButton';

export interface ActiveServer {
  serverId: string | null;
  server: ServerRecord | null;
  /** True when a server is active and a member of the connected set. */
  connected: boolean;
}

export function useActiveServer(): ActiveServer {
  const serverId = useStore((state) => state.activeServerId);
  const connected = useStore((state) => state.activeServerId !== null && state.connectedServers.has(state.activeServerId));
  const server = useStore((state) => state.servers.find((entry) => entry.id === state.activeServerId) ?? null);
  return { serverId, server, connected };
}

/** For answers that arrive later: is this server still the active, connected one? */
export function isActiveAndConnected(serverId: string): boolean {
  const state = useStore.getState();
  return state.activeServerId === serverId && state.connectedServers.has(serverId);
}

/** The centred "서버에 연결하세요" shown by pages that need a connection. */
export function NotConnected({ icon }: { icon?: React.ReactNode }) {
  return (
    <div className="placeholder" data-testid="not-connected">
      {icon}
      <span>서버에 연결하세요</span>
    </div>
  );
}
