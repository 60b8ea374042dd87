// The persisted record under "kovrane-data": servers, settings and the user's
// own snippets, written 500 ms after the last change of the store.
import { APP_KEY_PREFIX } from '../appIdentity';
import type { InitialData } from './store';
import type { ServerRecord, Settings, Snippet } from './types';

export const DATA_KEY = `${APP_KEY_PREFIX}data`;
export const SAVE_DELAY_MS = 500;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Reads what storage holds; anything missing or unreadable falls back to empty. */
export function parsePersisted(text: string | null): InitialData {
  const empty: InitialData = { servers: [], settings: {}, userSnippets: [] };
  if (text === null) return empty;
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    return empty;
  }
  if (!isPlainObject(data)) return empty;
  return {
    servers: Array.isArray(data.servers) ? (data.servers as ServerRecord[]) : [],
    settings: isPlainObject(data.settings) ? data.settings : {},
    userSnippets: Array.isArray(data.userSnippets) ? (data.userSnippets as Snippet[]) : [],
  };
}

/** The record written to storage, members in their fixed order. */
export function persistedText(servers: ServerRecord[], settings: Settings, userSnippets: Snippet[]): string {
  return JSON.stringify({ servers, settings, userSnippets });
}

export function readStorage(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** A failed write (storage full or unavailable) is dropped: it costs the saved value, never the action. */
export function writeStorage(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Nothing to report: the operator's next change writes the whole record again.
  }
}
