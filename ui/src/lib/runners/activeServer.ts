// The active server as pages see it, from the store: which one, its record,
// whether it is connected, and the same questions for answers that arrive later.
import { useStore } from '../../store/appStore';
import type { ServerRecord, ServerStatus } from '../../store/types';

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

/** Is this server still connected (active or not)? Actions pinned to it go on only while it is. */
export function isConnected(serverId: string): boolean {
  return useStore.getState().connectedServers.has(serverId);
}

/** The servers connected now, as a value that changes when the set does. */
export function useConnectedServers(): ReadonlySet<string> {
  return useStore((state) => state.connectedServers);
}

/** The stored status snapshot of a server (the Dashboard and Monitoring keep it fresh). */
export function useServerStatus(serverId: string | null): ServerStatus | undefined {
  return useStore((state) => (serverId ? state.serverStatuses[serverId] : undefined));
}

export function updateStatus(serverId: string, status: ServerStatus): void {
  useStore.getState().updateStatus(serverId, status);
}
