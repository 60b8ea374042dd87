// The four secret members of a server record. In storage each holds a
// reference into the platform's credential store instead of its value.
import { APP_KEY_PREFIX } from '../appIdentity';
import type { ServerRecord } from './types';

export type SecretMember = 'password' | 'passphrase' | 'root_password' | 'db_password';

const REFERENCE_PREFIX = `${APP_KEY_PREFIX}credential:`;

export function secretReference(serverId: string, member: SecretMember): string {
  return `${REFERENCE_PREFIX}${serverId}/${member}`;
}

export function isSecretReference(value: unknown): value is string {
  return typeof value === 'string' && value.startsWith(REFERENCE_PREFIX);
}

type Replace = (member: SecretMember, value: string) => string;

function replaceIn<T extends object>(holder: T, key: string, member: SecretMember, replace: Replace): T {
  const value = (holder as Record<string, unknown>)[key];
  if (typeof value !== 'string') return holder;
  return { ...holder, [key]: replace(member, value) };
}

/** A copy of the record with every present secret member passed through `replace`. */
export function mapSecrets(record: ServerRecord, replace: Replace): ServerRecord {
  let next: ServerRecord = record;
  if (record.auth_method && typeof record.auth_method === 'object') {
    let auth = replaceIn(record.auth_method, 'password', 'password', replace);
    auth = replaceIn(auth, 'passphrase', 'passphrase', replace);
    if (auth !== record.auth_method) next = { ...next, auth_method: auth };
  }
  if (record.root_method && typeof record.root_method === 'object') {
    const root = replaceIn(record.root_method, 'password', 'root_password', replace);
    if (root !== record.root_method) next = { ...next, root_method: root };
  }
  return replaceIn(next, 'db_password', 'db_password', replace);
}

/** Every present secret member with its value. */
export function listSecrets(record: ServerRecord): Array<{ member: SecretMember; value: string }> {
  const found: Array<{ member: SecretMember; value: string }> = [];
  mapSecrets(record, (member, value) => {
    found.push({ member, value });
    return value;
  });
  return found;
}

/** The record with every secret written as empty text (for export). */
export function blankSecrets(record: ServerRecord): ServerRecord {
  return mapSecrets(record, () => '');
}
