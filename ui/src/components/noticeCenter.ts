// The program's notices (how an action ended, why it did not start): one list
// for every page, drawn by the notice host at the window's lower right: the
// five newest, each gone after its lifetime. A notice told for a server is
// shown only while that server is the active one.

export type NoticeKind = 'success' | 'error' | 'info';

export interface Notice {
  id: number;
  kind: NoticeKind;
  text: string;
  /** When it goes, in ms since the epoch. */
  until: number;
  /** The server the notice speaks of; null when it concerns none. */
  serverId: string | null;
}

export const MAX_NOTICES = 5;
export const NOTICE_LIFETIME_MS = 4000;
export const SWEEP_MS = 500;

/** The list after adding one: newest last, at most MAX_NOTICES. */
export function addNotice(list: readonly Notice[], notice: Notice): Notice[] {
  return [...list, notice].slice(-MAX_NOTICES);
}

export function sweepNotices(list: readonly Notice[], now: number): readonly Notice[] {
  const kept = list.filter((notice) => notice.until > now);
  return kept.length === list.length ? list : kept;
}

/** The notices to show while `serverId` is active: its own and those of no server. */
export function noticesFor(list: readonly Notice[], serverId: string | null): readonly Notice[] {
  return list.filter((notice) => notice.serverId === null || notice.serverId === serverId);
}

let notices: readonly Notice[] = [];
let nextId = 1;
const listeners = new Set<() => void>();

function publish(next: readonly Notice[]): void {
  if (next === notices) return;
  notices = next;
  for (const listener of listeners) listener();
}

export function subscribeNotices(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function currentNotices(): readonly Notice[] {
  return notices;
}

export function tell(kind: NoticeKind, text: string, serverId: string | null = null, lifetimeMs = NOTICE_LIFETIME_MS): void {
  publish(addNotice(notices, { id: nextId++, kind, text, until: Date.now() + lifetimeMs, serverId }));
}

export function dismissNotice(id: number): void {
  publish(notices.filter((notice) => notice.id !== id));
}

/** Drops the notices whose time is up. */
export function sweepNoticeCenter(now = Date.now()): void {
  publish(sweepNotices(notices, now));
}
