// Moves server secrets between the in-memory records (real values) and the
// persisted ones (references), through the platform's credential store.
import { invoke } from '../bridge/transport';
import { isSecretReference, listSecrets, mapSecrets, secretReference } from './secrets';
import type { ServerRecord } from './types';

export interface CredentialStore {
  store(reference: string, secret: string): Promise<void>;
  load(reference: string): Promise<string | null>;
  remove(reference: string): Promise<void>;
}

export const platformCredentials: CredentialStore = {
  store: (reference, secret) => invoke<void>('credential_store', { reference, secret }),
  load: (reference) => invoke<string | null>('credential_load', { reference }),
  remove: (reference) => invoke<void>('credential_delete', { reference }),
};

function message(error: unknown): string {
  return typeof error === 'string' ? error : error instanceof Error ? error.message : String(error);
}

export class SecretVault {
  /** Reference → the value the credential store is known to hold. */
  private readonly held = new Map<string, string>();
  /** References whose value could not be read: kept in storage so nothing is lost. */
  private readonly unreadable = new Set<string>();
  /**
   * References the credential store refused to take. Each is tried once per
   * run: every attempt may start the platform's store again, and every save
   * of the records would otherwise repeat it.
   */
  private readonly refused = new Set<string>();
  private warned = false;

  constructor(
    private readonly credentials: CredentialStore,
    private readonly onUnavailable: (message: string) => void,
  ) {}

  /** The stored records as the UI holds them: references replaced by "" until `hydrate` fills them. */
  static withoutReferences(records: ServerRecord[]): ServerRecord[] {
    return records.map((record) => mapSecrets(record, (_member, value) => (isSecretReference(value) ? '' : value)));
  }

  /** True when some record still holds a secret in clear (old storage or an import). */
  static hasClearSecrets(records: ServerRecord[]): boolean {
    return records.some((record) => listSecrets(record).some(({ value }) => value !== '' && !isSecretReference(value)));
  }

  /** `record` with its empty secret members taken from `full`. */
  static fillEmpty(record: ServerRecord, full: ServerRecord): ServerRecord {
    const values = new Map(listSecrets(full).map(({ member, value }) => [member, value]));
    return mapSecrets(record, (member, value) => (value === '' ? (values.get(member) ?? '') : value));
  }

  /** Reads every referenced secret of the stored records: id → member values. */
  async hydrate(stored: ServerRecord[]): Promise<Map<string, ServerRecord>> {
    const filled = new Map<string, ServerRecord>();
    for (const record of stored) {
      const loads = listSecrets(record)
        .filter(({ value }) => isSecretReference(value))
        .map(async ({ value: reference }) => {
          try {
            const secret = (await this.credentials.load(reference)) ?? '';
            if (secret !== '') this.held.set(reference, secret);
            return [reference, secret] as const;
          } catch (error) {
            this.unreadable.add(reference);
            this.warn(error);
            return [reference, ''] as const;
          }
        });
      if (loads.length === 0) continue;
      const values = new Map(await Promise.all(loads));
      filled.set(
        record.id,
        mapSecrets(record, (_member, value) => values.get(value) ?? value),
      );
    }
    return filled;
  }

  /** The record as it may be written to storage: each secret stored first and replaced by its reference. */
  async persistable(record: ServerRecord): Promise<ServerRecord> {
    const replacements = new Map<string, string>();
    for (const { member, value } of listSecrets(record)) {
      const reference = secretReference(record.id, member);
      replacements.set(member, await this.persistOne(reference, value));
    }
    return mapSecrets(record, (member) => replacements.get(member) ?? '');
  }

  /** Removes stored secrets of records that are gone or no longer have that member. */
  async forgetAllBut(records: ServerRecord[]): Promise<void> {
    const wanted = new Set<string>();
    for (const record of records) {
      for (const { member } of listSecrets(record)) wanted.add(secretReference(record.id, member));
    }
    for (const reference of [...this.held.keys()]) {
      if (wanted.has(reference)) continue;
      this.held.delete(reference);
      await this.credentials.remove(reference).catch(() => undefined);
    }
  }

  private async persistOne(reference: string, value: string): Promise<string> {
    if (value === '') {
      // Never read this run: keep the reference rather than lose the secret.
      if (this.unreadable.has(reference)) return reference;
      if (this.held.delete(reference)) await this.credentials.remove(reference).catch(() => undefined);
      return '';
    }
    if (this.held.get(reference) === value) return reference;
    if (this.refused.has(reference)) return '';
    try {
      await this.credentials.store(reference, value);
      this.held.set(reference, value);
      this.unreadable.delete(reference);
      return reference;
    } catch (error) {
      // Never fall back to clear text: the secret lives in memory for this run only.
      this.refused.add(reference);
      this.warn(error);
      return '';
    }
  }

  private warn(error: unknown): void {
    if (this.warned) return;
    this.warned = true;
    this.onUnavailable(`${message(error)}\n비밀번호와 패스프레이즈는 이번 실행 동안만 기억됩니다.`);
  }
}
