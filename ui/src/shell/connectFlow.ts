// Turning a click on a server into a connection: at most one connect per
// server in flight, the Dashboard after success, a message box after failure.
import type { StoreApi } from 'zustand';
import { errorText } from '../lib/pure/outcome';
import type { StoreState } from '../store/store';
import type { ServerStatus } from '../store/types';

export interface ConnectDeps {
  store: StoreApi<StoreState>;
  invoke: <T>(cmd: string, args: object) => Promise<T>;
  /** get_server_status, shared with a page that asks for the same server meanwhile. */
  fetchStatus: (serverId: string) => Promise<ServerStatus>;
  alert: (message: string) => void;
  /** Resolves once stored secrets are back in the records. */
  secretsLoaded: Promise<void>;
  /** Called whenever the pending set changes. */
  onPendingChange?: (pending: ReadonlySet<string>) => void;
}

export function createConnectFlow(deps: ConnectDeps) {
  const pending = new Set<string>();

  function setPending(id: string, on: boolean): void {
    if (on) pending.add(id);
    else pending.delete(id);
    deps.onPendingChange?.(new Set(pending));
  }

  async function connect(id: string): Promise<void> {
    const { store } = deps;
    store.getState().setActiveServer(id);
    if (pending.has(id) || store.getState().connectedServers.has(id)) return;
    if (!store.getState().servers.some((server) => server.id === id)) return;
    setPending(id, true);
    try {
      await deps.secretsLoaded;
      // Read after the wait: the record now carries its secrets.
      const config = store.getState().servers.find((server) => server.id === id);
      if (!config) return;
      await deps.invoke('connect_server', { config });
      const state = store.getState();
      state.setConnected(id, true);
      state.setActiveServer(id);
      state.setCurrentPage('dashboard');
      deps
        .fetchStatus(id)
        .then((status) => store.getState().updateStatus(id, status))
        .catch(() => undefined);
    } catch (error) {
      deps.alert(`연결 실패: ${errorText(error)}`);
    } finally {
      setPending(id, false);
    }
  }

  async function disconnect(id: string): Promise<void> {
    try {
      await deps.invoke('disconnect_server', { serverId: id });
      deps.store.getState().setConnected(id, false);
    } catch {
      // The server stays marked connected; the operator can try again.
    }
  }

  return { connect, disconnect, isPending: (id: string) => pending.has(id) };
}
