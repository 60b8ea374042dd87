// Debounced saving of the store, with secrets moved to the credential store
// first and read back from it once at start.
import type { StoreApi } from 'zustand';
import { DATA_KEY, SAVE_DELAY_MS, persistedText, writeStorage } from './persistence';
import { SecretVault } from './secretVault';
import { BUILTIN_IDS, type StoreState } from './store';
import type { ServerRecord } from './types';

export interface Persistence {
  secretsLoaded: Promise<void>;
  start(): void;
  /** Writes now what a pending timer would write (for tests and shutdown). */
  flush(): Promise<void>;
}

export function createPersistence(
  store: StoreApi<StoreState>,
  vault: SecretVault,
  storedServers: ServerRecord[],
  write: (key: string, value: string) => void = writeStorage,
): Persistence {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let started = false;
  let resolveLoaded!: () => void;
  const secretsLoaded = new Promise<void>((resolve) => (resolveLoaded = resolve));
  // Saves run one after another, each after the secrets were read back.
  let chain: Promise<void> = secretsLoaded;
  // Most changes (the pages' status snapshots every few seconds) leave the
  // saved text as it is; writing it again would cost a disk write each time.
  let lastWritten: string | null = null;

  async function save(): Promise<void> {
    const state = store.getState();
    const servers = [];
    for (const record of state.servers) servers.push(await vault.persistable(record));
    const userSnippets = state.commandSnippets.filter((snippet) => !BUILTIN_IDS.has(snippet.id));
    await vault.forgetAllBut(state.servers);
    const text = persistedText(servers, state.settings, userSnippets);
    if (text === lastWritten) return;
    write(DATA_KEY, text);
    lastWritten = text;
  }

  function queueSave(): Promise<void> {
    chain = chain.then(save).catch((error: unknown) => console.error('saving the store failed', error));
    return chain;
  }

  function schedule(): void {
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = undefined;
      void queueSave();
    }, SAVE_DELAY_MS);
  }

  async function hydrate(): Promise<void> {
    try {
      const filled = await vault.hydrate(storedServers);
      if (filled.size === 0) return;
      const { servers } = store.getState();
      store.setState({
        servers: servers.map((record) => {
          const full = filled.get(record.id);
          // Only members still empty: anything the operator typed meanwhile wins.
          return full ? SecretVault.fillEmpty(record, full) : record;
        }),
      });
    } finally {
      resolveLoaded();
    }
  }

  return {
    secretsLoaded,
    start() {
      if (started) return;
      started = true;
      store.subscribe(schedule);
      void hydrate().then(() => {
        // Secrets found in clear are moved to the credential store at once.
        if (SecretVault.hasClearSecrets(storedServers)) schedule();
      });
    },
    async flush() {
      if (timer === undefined) return chain;
      clearTimeout(timer);
      timer = undefined;
      return queueSave();
    },
  };
}
