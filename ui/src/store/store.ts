// The UI store: every screen reads it and changes it only through its actions.
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import { BUILTIN_SNIPPETS } from './builtinSnippets';
import { applyTheme } from './theme';
import { DEFAULT_SETTINGS, type PageId, type ServerRecord, type ServerStatus, type Settings, type Snippet } from './types';

export interface StoreState {
  servers: ServerRecord[];
  activeServerId: string | null;
  connectedServers: ReadonlySet<string>;
  serverStatuses: Readonly<Record<string, ServerStatus>>;
  commandSnippets: Snippet[];
  currentPage: PageId;
  settings: Settings;

  addServer(server: ServerRecord): void;
  removeServer(id: string): void;
  updateServer(id: string, changes: Partial<ServerRecord>): void;
  setActiveServer(id: string | null): void;
  setConnected(id: string, connected: boolean): void;
  updateStatus(id: string, status: ServerStatus): void;
  addSnippet(snippet: Snippet): void;
  removeSnippet(id: string): void;
  setCurrentPage(page: PageId): void;
  updateSettings(changes: Partial<Settings>): void;
  setTheme(theme: string): void;
}

/** What start-up read from storage. */
export interface InitialData {
  servers: ServerRecord[];
  settings: Record<string, unknown>;
  userSnippets: Snippet[];
}

export const BUILTIN_IDS: ReadonlySet<string> = new Set(BUILTIN_SNIPPETS.map((snippet) => snippet.id));

/** Built-in snippets in table order, then the user's own that do not reuse a built-in id. */
export function mergeSnippets(userSnippets: Snippet[]): Snippet[] {
  return [...BUILTIN_SNIPPETS, ...userSnippets.filter((snippet) => !BUILTIN_IDS.has(snippet.id))];
}

export function createAppStore(initial: InitialData): UseBoundStore<StoreApi<StoreState>> {
  return create<StoreState>()((set) => ({
    servers: initial.servers,
    activeServerId: null,
    connectedServers: new Set<string>(),
    serverStatuses: {},
    commandSnippets: mergeSnippets(initial.userSnippets),
    currentPage: 'dashboard',
    settings: { ...DEFAULT_SETTINGS, ...initial.settings } as Settings,

    addServer: (server) => set((state) => ({ servers: [...state.servers, server] })),
    removeServer: (id) =>
      set((state) => ({
        servers: state.servers.filter((server) => server.id !== id),
        activeServerId: state.activeServerId === id ? null : state.activeServerId,
      })),
    updateServer: (id, changes) =>
      set((state) => ({
        servers: state.servers.map((server) => (server.id === id ? ({ ...server, ...changes } as ServerRecord) : server)),
      })),
    setActiveServer: (id) => set({ activeServerId: id }),
    setConnected: (id, connected) =>
      set((state) => {
        const next = new Set(state.connectedServers);
        if (connected) next.add(id);
        else next.delete(id);
        return { connectedServers: next };
      }),
    updateStatus: (id, status) => set((state) => ({ serverStatuses: { ...state.serverStatuses, [id]: status } })),
    addSnippet: (snippet) => set((state) => ({ commandSnippets: [...state.commandSnippets, snippet] })),
    removeSnippet: (id) => set((state) => ({ commandSnippets: state.commandSnippets.filter((snippet) => snippet.id !== id) })),
    setCurrentPage: (page) => set({ currentPage: page }),
    updateSettings: (changes) => set((state) => ({ settings: { ...state.settings, ...changes } })),
    setTheme: (theme) => {
      applyTheme(theme);
      set((state) => ({ settings: { ...state.settings, theme } }));
    },
  }));
}
