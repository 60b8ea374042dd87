// Saving an edited server: the form's record over the stored one.
import type { ServerRecord } from '../../store/types';

/** Members the form owns even when it leaves them out of the record it builds. */
const OPTIONAL_FORM_MEMBERS = ['color', 'default_path'] as const;

/**
 * The stored record after saving the form's `built` record over it. Members
 * the form never builds (`group`, `jump_host`, anything from an imported
 * file) stay; a colour or default directory the form left empty is removed.
 */
export function mergeEdited(stored: ServerRecord, built: ServerRecord): ServerRecord {
  const kept: Record<string, unknown> = { ...stored };
  for (const member of OPTIONAL_FORM_MEMBERS) delete kept[member];
  return { ...kept, ...built } as ServerRecord;
}

/**
 * The changes that turn `stored` into `next` under the store's shallow
 * merge: `next` itself, plus an undefined value for each member it dropped
 * (which then no longer reaches storage or the core, as JSON leaves it out).
 */
export function changesFor(stored: ServerRecord, next: ServerRecord): Partial<ServerRecord> {
  const changes: Record<string, unknown> = { ...next };
  for (const member of Object.keys(stored)) {
    if (!(member in next)) changes[member] = undefined;
  }
  return changes as Partial<ServerRecord>;
}
