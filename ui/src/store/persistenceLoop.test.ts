import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPersistence } from './persistenceLoop';
import { DATA_KEY, SAVE_DELAY_MS } from './persistence';
import { SecretVault, type CredentialStore } from './secretVault';
import { secretReference } from './secrets';
import { createAppStore } from './store';
import type { ServerRecord } from './types';

// The platform's credential store, as the vault sees it, kept in a map.
class MapCredentials implements CredentialStore {
  readonly entries = new Map<string, string>();
  failing = false;
  readonly stores: string[] = [];
  async store(reference: string, secret: string) {
    this.stores.push(reference);
    if (this.failing) throw '자격 증명 저장소를 사용할 수 없습니다: no keyring';
    this.entries.set(reference, secret);
  }
  async load(reference: string) {
    if (this.failing) throw '자격 증명 저장소를 사용할 수 없습니다: no keyring';
    return this.entries.get(reference) ?? null;
  }
  async remove(reference: string) {
    this.entries.delete(reference);
  }
}

const record = (id: string, secrets: { password?: string; root?: string; db?: string; passphrase?: string }): ServerRecord => ({
  id,
  name: id,
  host: '10.0.0.1',
  port: 22,
  username: 'admin',
  auth_method:
    secrets.passphrase === undefined
      ? { type: 'Password', password: secrets.password ?? '' }
      : { type: 'Both', password: secrets.password ?? '', path: '/k', passphrase: secrets.passphrase },
  root_method: secrets.root === undefined ? { type: 'SudoSame' } : { type: 'Su', password: secrets.root },
  tags: [],
  timeout: 30,
  keepalive: 60,
  db_password: secrets.db ?? '',
});

function harness(stored: ServerRecord[], credentials = new MapCredentials()) {
  const writes: string[] = [];
  const warnings: string[] = [];
  const store = createAppStore({ servers: SecretVault.withoutReferences(stored), settings: {}, userSnippets: [] });
  const vault = new SecretVault(credentials, (text) => warnings.push(text));
  const persistence = createPersistence(store, vault, stored, (key, value) => {
    expect(key).toBe(DATA_KEY);
    writes.push(value);
  });
  persistence.start();
  const lastWrite = () => JSON.parse(writes[writes.length - 1]);
  return { store, credentials, writes, warnings, persistence, lastWrite };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

async function settle(ms = SAVE_DELAY_MS) {
  await vi.advanceTimersByTimeAsync(ms);
}

describe('saving the store', () => {
  it('writes once, 500 ms after the last change, also for changes that are not persisted', async () => {
    const { store, writes } = harness([]);
    await settle(0);
    store.getState().setCurrentPage('settings');
    await settle(300);
    store.getState().setActiveServer('x');
    await settle(300);
    expect(writes).toHaveLength(0);
    await settle(200);
    expect(writes).toHaveLength(1);
    expect(writes[0]).toBe(JSON.stringify({ servers: [], settings: store.getState().settings, userSnippets: [] }));
  });

  it('does not write the same text again: a status snapshot changes nothing that is saved', async () => {
    const { store, writes } = harness([record('a', {})]);
    store.getState().setCurrentPage('settings');
    await settle();
    expect(writes).toHaveLength(1);
    for (let i = 0; i < 3; i++) {
      store.getState().updateStatus('a', {
        hostname: 'h',
        os_info: '',
        kernel: '',
        uptime: '',
        cpu_percent: i,
        memory_total: 0,
        memory_used: 0,
        disk_total: 0,
        disk_used: 0,
        load_avg: [0, 0, 0],
        net_rx: i,
        net_tx: 0,
      });
      await settle();
    }
    expect(writes).toHaveLength(1);
    store.getState().updateSettings({ fontSize: 15 });
    await settle();
    expect(writes).toHaveLength(2);
  });

  it('persists only user snippets; a removed built-in one is not remembered', async () => {
    const { store, lastWrite } = harness([]);
    store.getState().removeSnippet('s1');
    store.getState().addSnippet({ id: 'mine1', name: 'mine', command: 'ls', category: '사용자', useSudo: false });
    await settle();
    expect(lastWrite().userSnippets).toEqual([{ id: 'mine1', name: 'mine', command: 'ls', category: '사용자', useSudo: false }]);
  });
});

describe('secrets', () => {
  it('never writes a secret in clear: each goes to the credential store and storage holds its reference', async () => {
    const { store, credentials, writes, lastWrite } = harness([]);
    store.getState().addServer(record('a', { password: 'pw 1', passphrase: 'phr-9x', root: 'rootpw', db: 'dbpw' }));
    await settle();
    for (const secret of ['pw 1', 'phr-9x', 'rootpw', 'dbpw']) expect(writes.join('')).not.toContain(secret);
    const saved = lastWrite().servers[0];
    expect(saved.auth_method.password).toBe(secretReference('a', 'password'));
    expect(saved.auth_method.passphrase).toBe(secretReference('a', 'passphrase'));
    expect(saved.root_method.password).toBe(secretReference('a', 'root_password'));
    expect(saved.db_password).toBe(secretReference('a', 'db_password'));
    expect(credentials.entries.get(secretReference('a', 'root_password'))).toBe('rootpw');
    // The running UI keeps the real values.
    expect(store.getState().servers[0].auth_method).toMatchObject({ password: 'pw 1' });
  });

  it('fills references back in at start and migrates secrets stored in clear by an older version', async () => {
    const credentials = new MapCredentials();
    credentials.entries.set(secretReference('a', 'password'), 'from keyring');
    const stored = [record('a', { password: secretReference('a', 'password') }), record('b', { password: 'old clear', db: 'old db' })];
    const { store, persistence, writes, lastWrite } = harness(stored, credentials);
    await persistence.secretsLoaded;
    expect(store.getState().servers[0].auth_method).toMatchObject({ password: 'from keyring' });
    expect(store.getState().servers[1].auth_method).toMatchObject({ password: 'old clear' });
    await settle();
    expect(writes).toHaveLength(1);
    expect(writes[0]).not.toContain('old clear');
    expect(lastWrite().servers[1].db_password).toBe(secretReference('b', 'db_password'));
    expect(credentials.entries.get(secretReference('b', 'password'))).toBe('old clear');
  });

  it('removes the stored secrets of a removed server and of an emptied member', async () => {
    const { store, credentials } = harness([]);
    store.getState().addServer(record('a', { password: 'p', db: 'd' }));
    await settle();
    store.getState().updateServer('a', { db_password: '' });
    await settle();
    expect(credentials.entries.has(secretReference('a', 'db_password'))).toBe(false);
    store.getState().removeServer('a');
    await settle();
    expect(credentials.entries.size).toBe(0);
  });

  it('without a credential store keeps secrets in memory only, warns once and writes no clear text', async () => {
    const credentials = new MapCredentials();
    credentials.failing = true;
    const { store, writes, warnings, lastWrite } = harness([], credentials);
    store.getState().addServer(record('a', { password: 'p1', db: 'd1' }));
    await settle();
    store.getState().addServer(record('b', { password: 'p2' }));
    await settle();
    expect(writes.join('')).not.toMatch(/p1|p2|d1/);
    expect(lastWrite().servers[0].auth_method.password).toBe('');
    expect(warnings).toHaveLength(1);
    expect(warnings[0]).toContain('자격 증명 저장소를 사용할 수 없습니다');
    expect(store.getState().servers[0].auth_method).toMatchObject({ password: 'p1' });
  });

  it('asks an unavailable credential store once per run and per secret, however often the records are saved', async () => {
    const credentials = new MapCredentials();
    credentials.failing = true;
    const { store } = harness([], credentials);
    store.getState().addServer(record('a', { password: 'p1', db: 'd1' }));
    await settle();
    for (const page of ['settings', 'dashboard', 'files'] as const) {
      store.getState().setCurrentPage(page);
      await settle();
    }
    store.getState().addServer(record('b', { password: 'p2' }));
    await settle();
    expect(credentials.stores.sort()).toEqual(
      [secretReference('a', 'password'), secretReference('a', 'db_password'), secretReference('b', 'password')].sort(),
    );
  });

  it('keeps a reference it could not read, so a locked keyring loses nothing', async () => {
    const credentials = new MapCredentials();
    credentials.failing = true;
    const stored = [record('a', { password: secretReference('a', 'password') })];
    const { store, lastWrite } = harness(stored, credentials);
    store.getState().setCurrentPage('settings');
    await settle();
    expect(lastWrite().servers[0].auth_method.password).toBe(secretReference('a', 'password'));
  });
});
