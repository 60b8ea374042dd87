// The server-list file: what an export writes and which records an import adds.
import type { ServerRecord } from '../../store/types';

/** "velstrom-servers-YYYY-MM-DD.json", the date in UTC. */
export function exportFileName(now: Date): string {
  return `velstrom-servers-${now.toISOString().slice(0, 10)}.json`;
}

function blanked<T extends object>(part: T, members: readonly string[]): T {
  const copy = { ...part } as Record<string, unknown>;
  for (const member of members) if (member in copy) copy[member] = '';
  return copy as T;
}

/** The record as exported: every secret it has written as empty text, all else as held. */
export function withoutSecrets(record: ServerRecord): ServerRecord {
  const copy = blanked(record, ['db_password']);
  if (isObject(record.auth_method)) copy.auth_method = blanked(record.auth_method, ['password', 'passphrase']);
  if (isObject(record.root_method)) copy.root_method = blanked(record.root_method, ['password']);
  return copy;
}

/** The export file's text: the list without secrets, indented by two spaces. */
export function exportText(servers: readonly ServerRecord[]): string {
  return JSON.stringify(servers.map(withoutSecrets), null, 2);
}

export type ImportPlan = { ok: true; records: ServerRecord[] } | { ok: false };

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isFilled(value: unknown): value is string {
  return typeof value === 'string' && value !== '';
}

/**
 * The records an import adds, unchanged and in file order: those with an id and
 * a host whose id is neither known nor taken by an earlier element of the file.
 * Not JSON, or JSON that is not an array, is refused as a whole.
 */
export function planImport(fileText: string, knownIds: Iterable<string>): ImportPlan {
  let parsed: unknown;
  try {
    parsed = JSON.parse(fileText);
  } catch {
    return { ok: false };
  }
  if (!Array.isArray(parsed)) return { ok: false };
  const taken = new Set(knownIds);
  const records: ServerRecord[] = [];
  for (const element of parsed) {
    if (!isObject(element) || !isFilled(element.id) || !isFilled(element.host) || taken.has(element.id)) continue;
    taken.add(element.id);
    records.push(element as ServerRecord);
  }
  return { ok: true, records };
}
