// The one store of the running UI, built from storage before the first draw.
import { alert } from '../components/questions';
import { createPersistence } from './persistenceLoop';
import { DATA_KEY, parsePersisted, readStorage } from './persistence';
import { SecretVault, platformCredentials } from './secretVault';
import { createAppStore } from './store';
import { applyTheme } from './theme';

const stored = parsePersisted(readStorage(DATA_KEY));

applyTheme(typeof stored.settings.theme === 'string' ? stored.settings.theme : 'dark');

export const useStore = createAppStore({ ...stored, servers: SecretVault.withoutReferences(stored.servers) });

const persistence = createPersistence(useStore, new SecretVault(platformCredentials, (text) => alert(text)), stored.servers);

/** Resolves once the stored secrets are back in the records; commands that send a record wait for it. */
export const secretsLoaded: Promise<void> = persistence.secretsLoaded;

/** Starts reading secrets and writing every change to storage. */
export function startPersistence(): void {
  persistence.start();
}
